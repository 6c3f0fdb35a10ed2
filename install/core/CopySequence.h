#pragma once

#include <memory>

namespace install {

// Where the copy has got to while the overwrite question stands: the position of the file in
// question, 0-based and 1-based. The two are read and written one at a time, each where the
// sequence says, so that a copy stopped by a failure leaves both at the failing file.
class CopyPosition
{
public:
    virtual ~CopyPosition() = default;

    virtual int zeroBased() const = 0;
    virtual void setZeroBased(int position) = 0;
    virtual int oneBased() const = 0;
    virtual void setOneBased(int number) = 0;
};

// What sets the copy going: INSTALL, from the first file, or an answer to the question about the
// file at the stored position.
enum class CopyAnswer { Install, Yes, YesToAll, No };

// One thing for the windows to do.
struct CopyStep
{
    enum class Kind {
        HandleEvents, // let the pending window events be handled; the copy may be abandoned there
        Show,         // name file `position` as the one in question or being copied
        Check,        // ask whether file `position` already lies in the target: answer with found()
        Copy,         // copy file `position`; a failure ends the sequence here
        Ask,          // the copy waits for the answer about file `position`, which is stored
        Finish,       // every file of the set has been dealt with
    };

    Kind kind;
    int position = -1;

    friend bool operator==(const CopyStep &, const CopyStep &) = default;
};

// The copy of the distribution file set for INSTALL or for one answer of the overwrite question,
// without any window: it hands out the steps in their order, keeps the position in a
// CopyPosition as it goes, and ends with Ask (another file is already there) or Finish. The
// caller carries each step out; it may stop after any step (a failed copy, an abandoned
// installation), and the position is then what the sequence has stored so far.
class CopySequence final
{
public:
    CopySequence(CopyAnswer answer, int size, CopyPosition &position);
    ~CopySequence();
    CopySequence(const CopySequence &) = delete;
    CopySequence &operator=(const CopySequence &) = delete;

    // The first step, then each one after the step before it; after Ask or Finish, that step
    // again.
    CopyStep next();
    // The step after a Check, told whether that file is there.
    CopyStep found(bool exists);

private:
    struct Steps;

    Steps install();
    Steps yes();
    Steps yesToAll();
    Steps no();
    Steps start(CopyAnswer answer);
    void advance(int number);

    const int m_size;
    CopyPosition &m_position;
    CopyStep m_step{CopyStep::Kind::Finish};
    bool m_exists = false;
    std::unique_ptr<Steps> m_steps;
};

} // namespace install
