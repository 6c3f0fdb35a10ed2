// The spooler's own floor: one process submitting the same ready-made one-page PDF again and
// again with libcups over one connection, each as a job of one document (Create-Job, then
// Send-Document), as fast as the scheduler takes it. (cupsPrintFile would also look the printer
// up twice before every job.)
//   print_spooler_floor QUEUE PDF COUNT
#include "ProcessCpu.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s QUEUE PDF COUNT\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int count = std::atoi(argv[3]);
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        std::fprintf(stderr, "no scheduler\n");
        return 1;
    }
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", argv[1]);
    const std::string resource = std::string("/printers/") + argv[1];
    const auto start = std::chrono::steady_clock::now();
    const double cpuAtStart = processCpuMs();
    for (int i = 0; i < count; ++i) {
        ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t *response = cupsDoRequest(http, request, resource.c_str());
        ipp_attribute_t *id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int job = id ? ippGetInteger(id, 0) : 0;
        ippDelete(response);
        if (job == 0 || cupsStartDocument(http, argv[1], job, nullptr, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE
            || cupsWriteRequestData(http, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE
            || cupsFinishDocument(http, argv[1]) > IPP_STATUS_OK_CONFLICTING) {
            std::fprintf(stderr, "job %d refused: %s\n", i + 1, cupsLastErrorString());
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double cpuRun = processCpuMs() - cpuAtStart;
    httpClose(http);
    std::printf("floor sheets %d ms %.1f cpu_ms %.1f\n", count, elapsed.count(), cpuRun);
    return 0;
}
