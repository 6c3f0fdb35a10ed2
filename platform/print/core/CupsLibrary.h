#pragma once

#include <cups/cups.h>

#include <memory>

namespace print {

// libcups, opened by its soname when printing is first used rather than linked, so that the
// library and what it pulls in (TLS, Kerberos, service discovery) cost the program nothing at
// start-up. Only the functions the scheduler side calls are taken from it. The header gives their
// types; nothing here is linked against the library itself.
class CupsLibrary final
{
public:
    // Throws print::PrintFailure when the library or one of its functions cannot be found.
    CupsLibrary();
    ~CupsLibrary();
    CupsLibrary(const CupsLibrary &) = delete;
    CupsLibrary &operator=(const CupsLibrary &) = delete;

private:
    struct Close
    {
        void operator()(void *handle) const;
    };
    // First, so that it is open before the functions below are looked up.
    std::unique_ptr<void, Close> m_handle;

    template <typename Function>
    Function resolve(const char *name) const;

public:
#define LEDGRA_CUPS_FUNCTION(name) decltype(&::name) const name = resolve<decltype(&::name)>(#name)
    LEDGRA_CUPS_FUNCTION(cupsServer);
    LEDGRA_CUPS_FUNCTION(ippPort);
    LEDGRA_CUPS_FUNCTION(cupsEncryption);
    LEDGRA_CUPS_FUNCTION(httpConnect2);
    LEDGRA_CUPS_FUNCTION(httpSetTimeout);
    LEDGRA_CUPS_FUNCTION(httpError);
    LEDGRA_CUPS_FUNCTION(httpGetActivity);
    LEDGRA_CUPS_FUNCTION(httpGetFd);
    LEDGRA_CUPS_FUNCTION(httpGetReady);
    LEDGRA_CUPS_FUNCTION(httpClose);
    LEDGRA_CUPS_FUNCTION(httpAssembleURI);
    LEDGRA_CUPS_FUNCTION(httpAssembleURIf);
    LEDGRA_CUPS_FUNCTION(httpSeparateURI);
    LEDGRA_CUPS_FUNCTION(httpGetField);
    LEDGRA_CUPS_FUNCTION(httpClearFields);
    LEDGRA_CUPS_FUNCTION(httpReconnect2);
    LEDGRA_CUPS_FUNCTION(cupsLastError);
    LEDGRA_CUPS_FUNCTION(cupsLastErrorString);
    LEDGRA_CUPS_FUNCTION(ippNewRequest);
    LEDGRA_CUPS_FUNCTION(ippAddString);
    LEDGRA_CUPS_FUNCTION(ippAddStrings);
    LEDGRA_CUPS_FUNCTION(ippAddInteger);
    LEDGRA_CUPS_FUNCTION(ippAddBoolean);
    LEDGRA_CUPS_FUNCTION(ippDelete);
    LEDGRA_CUPS_FUNCTION(cupsSendRequest);
    LEDGRA_CUPS_FUNCTION(ippLength);
    LEDGRA_CUPS_FUNCTION(ippNew);
    LEDGRA_CUPS_FUNCTION(ippReadIO);
    LEDGRA_CUPS_FUNCTION(ippErrorString);
    LEDGRA_CUPS_FUNCTION(httpWrite2);
    LEDGRA_CUPS_FUNCTION(httpUpdate);
    LEDGRA_CUPS_FUNCTION(httpRead2);
    LEDGRA_CUPS_FUNCTION(httpFlush);
    LEDGRA_CUPS_FUNCTION(httpGetState);
    LEDGRA_CUPS_FUNCTION(httpStatus);
    LEDGRA_CUPS_FUNCTION(ippGetStatusCode);
    LEDGRA_CUPS_FUNCTION(ippFindAttribute);
    LEDGRA_CUPS_FUNCTION(ippFirstAttribute);
    LEDGRA_CUPS_FUNCTION(ippNextAttribute);
    LEDGRA_CUPS_FUNCTION(ippGetName);
    LEDGRA_CUPS_FUNCTION(ippGetGroupTag);
    LEDGRA_CUPS_FUNCTION(ippGetCount);
    LEDGRA_CUPS_FUNCTION(ippGetString);
    LEDGRA_CUPS_FUNCTION(ippGetInteger);
    LEDGRA_CUPS_FUNCTION(ippGetBoolean);
    LEDGRA_CUPS_FUNCTION(ippGetResolution);
    LEDGRA_CUPS_FUNCTION(ippGetCollection);
    LEDGRA_CUPS_FUNCTION(ippGetValueTag);
    LEDGRA_CUPS_FUNCTION(cupsUser);
    LEDGRA_CUPS_FUNCTION(cupsEncodeOptions2);
    LEDGRA_CUPS_FUNCTION(cupsStartDocument);
    LEDGRA_CUPS_FUNCTION(cupsWriteRequestData);
    LEDGRA_CUPS_FUNCTION(cupsCancelJob2);
    LEDGRA_CUPS_FUNCTION(pwgMediaForPWG);
    // Logins (SchedulerLogin).
    LEDGRA_CUPS_FUNCTION(cupsSetPasswordCB2);
    LEDGRA_CUPS_FUNCTION(cupsDoAuthentication);
    LEDGRA_CUPS_FUNCTION(cupsSetUser);
#undef LEDGRA_CUPS_FUNCTION
};

} // namespace print
