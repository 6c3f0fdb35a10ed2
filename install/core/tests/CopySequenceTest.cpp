// The copy sequence carried out in memory: a target directory that is a set of positions, copies
// that may fail, and a position kept as the overwrite question's two numbers, both starting as
// the window's do (0 and 1).
#include "install/core/CopySequence.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using install::CopyAnswer;
using install::CopySequence;
using install::CopyStep;
using Kind = CopyStep::Kind;

void note(std::string &trace, const std::string &word)
{
    trace += (trace.empty() ? "" : " ") + word;
}

// The 0- and 1-based numbers; each write is noted in the trace.
class MemoryPosition final : public install::CopyPosition
{
public:
    explicit MemoryPosition(std::string &trace, int zeroBased = 0, int oneBased = 1)
        : m_trace(trace)
        , m_zeroBased(zeroBased)
        , m_oneBased(oneBased)
    {
    }
    int zeroBased() const override { return m_zeroBased; }
    void setZeroBased(int position) override
    {
        m_zeroBased = position;
        note(m_trace, "L4=" + std::to_string(position));
    }
    int oneBased() const override { return m_oneBased; }
    void setOneBased(int number) override
    {
        m_oneBased = number;
        note(m_trace, "L5=" + std::to_string(number));
    }
    std::string numbers() const { return "[" + std::to_string(m_zeroBased) + " " + std::to_string(m_oneBased) + "]"; }

private:
    std::string &m_trace;
    int m_zeroBased;
    int m_oneBased;
};

const char *nameOf(CopyAnswer answer)
{
    switch (answer) {
    case CopyAnswer::Install:
        return "install";
    case CopyAnswer::Yes:
        return "yes";
    case CopyAnswer::YesToAll:
        return "yes to all";
    case CopyAnswer::No:
        break;
    }
    return "no";
}

// A row's name as a test name: letters and digits, the rest underscores.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// A target directory and a distribution, and the answers given one after the other, as the
// windows carry them out: a file copied is then there, a failing copy stops the answer.
class Installation
{
public:
    Installation(int size, std::set<int> present, std::set<int> failing, int zeroBased = 0, int oneBased = 1)
        : m_size(size)
        , m_present(std::move(present))
        , m_failing(std::move(failing))
        , m_position(m_trace, zeroBased, oneBased)
    {
    }

    // Every step and every write of the position, in order.
    const std::string &trace() const { return m_trace; }

    // Gives one answer; returns the files it copied, how it ended and the position then.
    std::string answer(CopyAnswer answer)
    {
        CopySequence sequence(answer, m_size, m_position);
        std::string copies;
        for (CopyStep step = sequence.next();;) {
            const std::string p = std::to_string(step.position);
            // A file outside the set is an error, and would never end the answer.
            if (step.kind != Kind::HandleEvents && step.kind != Kind::Finish
                && (step.position < 0 || step.position >= m_size))
                return outline(answer, copies + "outside the set at " + p);
            switch (step.kind) {
            case Kind::HandleEvents:
                note("events");
                step = sequence.next();
                break;
            case Kind::Show:
                note("show" + p);
                step = sequence.next();
                break;
            case Kind::Check: {
                const bool exists = m_present.count(step.position) > 0;
                note("check" + p + (exists ? ":yes" : ":no"));
                step = sequence.found(exists);
                break;
            }
            case Kind::Copy:
                if (m_failing.count(step.position)) {
                    note("copy" + p + ":fails");
                    return outline(answer, copies + "fails " + p);
                }
                note("copy" + p);
                m_present.insert(step.position);
                copies += p + " ";
                step = sequence.next();
                break;
            case Kind::Ask:
            case Kind::Finish: {
                const std::string end = step.kind == Kind::Ask ? "ask " + p : "finish";
                note(step.kind == Kind::Ask ? "ask" + p : end);
                // Asked again, the sequence stays where it ended.
                EXPECT_EQ(sequence.next(), step);
                return outline(answer, copies + end);
            }
            }
        }
    }

private:
    void note(const std::string &word) { ::note(m_trace, word); }
    std::string outline(CopyAnswer answer, const std::string &what) const
    {
        return std::string(nameOf(answer)) + ": " + what + " " + m_position.numbers();
    }

    const int m_size;
    std::set<int> m_present;
    std::set<int> m_failing;
    std::string m_trace;
    MemoryPosition m_position;
};

// The worked examples, in the five-file set: 0 Ledgra.exe, 1 License.txt, 2 File_id.diz,
// 3 Readme.txt, 4 Vendor.txt. Each answer's outline: the files it copied, how it ended, and the
// position then as [0-based 1-based].
struct Example
{
    const char *name;
    std::set<int> present;
    std::set<int> failing;
    std::vector<CopyAnswer> answers;
    std::string outlines; // one per answer, joined by " | "
};

void PrintTo(const Example &example, std::ostream *out)
{
    *out << example.name;
}

constexpr CopyAnswer Install = CopyAnswer::Install;
constexpr CopyAnswer Yes = CopyAnswer::Yes;
constexpr CopyAnswer YesToAll = CopyAnswer::YesToAll;
constexpr CopyAnswer No = CopyAnswer::No;
const std::set<int> kAll{0, 1, 2, 3, 4};

const Example kExamples[] = {
    {"an empty target: all five copied without a question", {}, {}, {Install},
     "install: 0 1 2 3 4 finish [0 1]"},
    {"only Readme.txt there: three copied, then the question for it", {3}, {}, {Install},
     "install: 0 1 2 ask 3 [3 4]"},
    {"a source after the first missing, INSTALL again asks about the first", {}, {2}, {Install, Install},
     "install: 0 1 fails 2 [0 1] | install: ask 0 [0 1]"},
    {"all five there, Yes replaces the first and asks about the second", kAll, {}, {Install, Yes},
     "install: ask 0 [0 1] | yes: 0 ask 1 [1 2]"},
    {"all five there, No keeps the first and asks about the second", kAll, {}, {Install, No},
     "install: ask 0 [0 1] | no: ask 1 [1 2]"},
    {"all five there, Yes to each", kAll, {}, {Install, Yes, Yes, Yes, Yes, Yes},
     "install: ask 0 [0 1] | yes: 0 ask 1 [1 2] | yes: 1 ask 2 [2 3] | yes: 2 ask 3 [3 4] | yes: 3 ask 4 [4 5]"
     " | yes: 4 finish [4 5]"},
    {"all five there, No to each copies nothing", kAll, {}, {Install, No, No, No, No, No},
     "install: ask 0 [0 1] | no: ask 1 [1 2] | no: ask 2 [2 3] | no: ask 3 [3 4] | no: ask 4 [4 5]"
     " | no: finish [4 5]"},
    {"Yes to all on the first question replaces all five", kAll, {}, {Install, YesToAll},
     "install: ask 0 [0 1] | yes to all: 0 1 2 3 4 finish [5 5]"},
    {"No, then Yes to all", kAll, {}, {Install, No, YesToAll},
     "install: ask 0 [0 1] | no: ask 1 [1 2] | yes to all: 1 2 3 4 finish [5 5]"},
    {"No on Vendor.txt, the last file, finishes without copying it", {4}, {}, {Install, No},
     "install: 0 1 2 3 ask 4 [4 5] | no: finish [4 5]"},
    {"Ledgra.exe and Vendor.txt there, Yes", {0, 4}, {}, {Install, Yes},
     "install: ask 0 [0 1] | yes: 0 1 2 3 ask 4 [4 5]"},
    {"Ledgra.exe and Vendor.txt there, No at first", {0, 4}, {}, {Install, No},
     "install: ask 0 [0 1] | no: 1 2 3 ask 4 [4 5]"},
    {"a source missing during Yes to all, then No skips it", {0}, {2}, {Install, YesToAll, No},
     "install: ask 0 [0 1] | yes to all: 0 1 fails 2 [2 3] | no: 3 4 finish [4 5]"},
    {"a failing file: Yes tries it again, and so does Yes to all", {0}, {2}, {Install, Yes, Yes, YesToAll},
     "install: ask 0 [0 1] | yes: 0 1 fails 2 [2 3] | yes: fails 2 [2 3] | yes to all: fails 2 [2 3]"},
    {"a failing file during No", {0}, {1}, {Install, No},
     "install: ask 0 [0 1] | no: fails 1 [1 2]"},
};

class CopySequenceExamples : public ::testing::TestWithParam<Example>
{
};

TEST_P(CopySequenceExamples, CopiesAsksAndFinishes)
{
    const Example &example = GetParam();
    Installation installation(5, example.present, example.failing);
    std::string outlines;
    for (const CopyAnswer answer : example.answers)
        outlines += (outlines.empty() ? "" : " | ") + installation.answer(answer);
    EXPECT_EQ(outlines, example.outlines) << example.name << "\n" << installation.trace();
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, CopySequenceExamples, ::testing::ValuesIn(kExamples), rowName<Example>);

// Each answer's steps in their exact order: where the events are handled before a file, when the
// position and the progress line change relative to the copies and the checks.
struct Order
{
    const char *name;
    CopyAnswer answer;
    int size;
    int zeroBased;
    int oneBased;
    std::set<int> present;
    std::set<int> failing;
    std::string trace;
};

void PrintTo(const Order &order, std::ostream *out)
{
    *out << order.name;
}

const Order kOrders[] = {
    {"install to the end", Install, 2, 0, 1, {}, {},
     "events check0:no events copy0 events check1:no events copy1 finish"},
    {"install hands over", Install, 3, 0, 1, {1}, {},
     "events check0:no events copy0 events check1:yes show1 L4=1 L5=2 ask1"},
    {"yes asks again", Yes, 3, 0, 1, {0, 2}, {},
     "events events copy0 L5=2 L4=1 show1 check1:no events events copy1 L5=3 L4=2 show2 check2:yes ask2"},
    {"yes on the last file", Yes, 3, 2, 3, {2}, {}, "events events copy2 finish"},
    {"yes, the copy fails", Yes, 3, 1, 2, {1}, {1}, "events events copy1:fails"},
    {"yes to all", YesToAll, 3, 1, 2, {1, 2}, {},
     "events L5=2 show1 events copy1 L4=2 events L5=3 show2 events copy2 L4=3 finish"},
    {"yes to all, a copy fails", YesToAll, 3, 1, 2, {1}, {2},
     "events L5=2 show1 events copy1 L4=2 events L5=3 show2 events copy2:fails"},
    {"no asks again", No, 3, 0, 1, {0, 2}, {},
     "L4=1 L5=2 events show1 check1:no events copy1 L5=3 L4=2 events show2 check2:yes ask2"},
    {"no to the end", No, 2, 0, 1, {0}, {}, "L4=1 L5=2 events show1 check1:no events copy1 finish"},
    {"no on the last file", No, 3, 2, 3, {0, 1, 2}, {}, "finish"},
};

class CopySequenceOrder : public ::testing::TestWithParam<Order>
{
};

TEST_P(CopySequenceOrder, StepsAndPositionInOrder)
{
    const Order &order = GetParam();
    Installation installation(order.size, order.present, order.failing, order.zeroBased, order.oneBased);
    installation.answer(order.answer);
    EXPECT_EQ(installation.trace(), order.trace) << order.name;
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, CopySequenceOrder, ::testing::ValuesIn(kOrders), rowName<Order>);

} // namespace
