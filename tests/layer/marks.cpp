/* The marks of known differences (DIFFERENCE, TODO), the failures counted
   past them, and the page that lists them. */
#include <algorithm>

#include "tests/layer/layer.h"

namespace {

#ifdef _WIN32
// The platform this build runs on, as a bit to test against a mark's on.
const int HERE = PLATFORM_WINE;
#else
const int HERE = PLATFORM_HOST;
#endif

/* The TODO in force, innermost; and the failures it took. */
Todo* g_todo = nullptr;
const Difference* g_todoMark = nullptr;
int g_todoTaken = 0;
int g_failures = 0;

/* The source file from the repository's root on, as the page names it. */
std::string SourceName(const char* file)
{
    std::string f = file;
    std::replace(f.begin(), f.end(), '\\', '/');
    // Cuts what stands before the last "tests/layer/", so "/src/tests/layer/menus.cpp" gives
    // "tests/layer/menus.cpp" wherever it was built. A path without it stays whole.
    size_t at = f.rfind("tests/layer/");
    return at == std::string::npos ? f : f.substr(at);
}

} // namespace

std::vector<const Difference*>& Differences()
{
    // Local to the function so that it exists at the first call: DIFFERS adds marks from the
    // static initialisers of several source files, whose order isn't fixed.
    static std::vector<const Difference*> marks;
    return marks;
}

bool AddDifference(const Difference* d)
{
    Differences().push_back(d);
    return true;
}

Todo::Todo(const Difference& d) : d_(d), outer_(g_todo), outerTaken_(g_todoTaken)
{
    g_todo = this;
    g_todoMark = &d;
    g_todoTaken = 0;
}

Todo::~Todo()
{
    // Read before the outer count is put back. The outer state must be restored before Failure is
    // called, or this mark would take the report of its own being out of date.
    bool failedHere = g_todoTaken > 0;
    g_todo = outer_;
    g_todoMark = outer_ ? &outer_->d_ : nullptr;
    g_todoTaken = outerTaken_;
    if ((d_.on & HERE) && !failedHere)
        Failure(std::string("the mark ") + d_.name + " (" + d_.why + ")", "its checks to fail here, as marked",
                "they pass: the mark is out of date");
}

bool TakenByTodo(const std::string& what, const std::string& expected, const std::string& actual)
{
    // Only the innermost mark is looked at: if it names the other platform, the failure is
    // reported plainly, even inside an outer mark for this one.
    if (!g_todoMark || !(g_todoMark->on & HERE)) return false;
    g_todoTaken++;
    Note("TODO (" + std::string(g_todoMark->name) + "): " + what + ": expected " + expected + ", got " + actual);
    return true;
}

int Failures()
{
    return g_failures;
}

void CountFailure()
{
    g_failures++;
}

std::string MarksPage()
{
    // A copy, so sorting leaves the registered list alone. The order by file, then name, keeps the
    // page the same however the initialisers ran.
    std::vector<const Difference*> marks = Differences();
    std::sort(marks.begin(), marks.end(), [](const Difference* a, const Difference* b) {
        std::string fa = SourceName(a->file), fb = SourceName(b->file);
        return fa != fb ? fa < fb : std::string(a->name) < b->name;
    });
    std::string page;
    const struct {
        int on;
        const char* heading;
    } parts[] = {
        {PLATFORM_HOST, "Where the layer differs from Windows (its rows' checks are marked for the layer):"},
        {PLATFORM_WINE, "Where Wine differs from what Windows documents, and the layer keeps to Windows (marked for "
                        "Wine):"},
    };
    for (const auto& part : parts) {
        page += part.heading;
        page += "\n\n";
        bool any = false;
        for (const Difference* d : marks) {
            // Compared whole, not as a bit, so a mark must name exactly one platform to be listed.
            if (d->on != part.on) continue;
            page += std::string("- `") + d->name + "` (`" + SourceName(d->file) + "`): " + d->why + "\n";
            any = true;
        }
        if (!any) page += "- none\n";
        page += "\n";
    }
    page += "Rows that run on one platform only:\n\n";
    std::vector<const ScenarioRow*> rows;
    for (const ScenarioRow& r : ScenarioRows())
        if (r.runs.on != PLATFORM_BOTH) rows.push_back(&r);
    std::sort(rows.begin(), rows.end(), [](const ScenarioRow* a, const ScenarioRow* b) {
        return a->scenario != b->scenario ? a->scenario < b->scenario : a->row < b->row;
    });
    for (const ScenarioRow* r : rows)
        page += "- `" + r->scenario + "." + r->row + "`, " + (r->runs.on == PLATFORM_HOST ? "host" : "Wine") +
                " only: " + r->runs.why + "\n";
    if (rows.empty()) page += "- none\n";
    return page;
}
