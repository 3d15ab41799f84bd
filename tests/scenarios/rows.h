/* What any table of rows needs, the scenario tables and the host layer's own
   alike: where a row runs, the table the rows are registered in, and the
   checker that names the row in every failure. The checker's reports
   (Failure, Note, Skip, CurrentRow) are each program's own: GoogleTest on
   the host, printed lines under Wine. */
#ifndef TESTS_SCENARIOS_ROWS_H
#define TESTS_SCENARIOS_ROWS_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

enum Platform { PLATFORM_HOST = 1, PLATFORM_WINE = 2, PLATFORM_BOTH = 3, PLATFORM_WINE_LONG = 4 };

struct Runs {
    int on;          /* Platform bits */
    const char* why; /* for a row that runs on one platform only */
};
/* In parentheses, which the formatter leaves on one line. */
#define BOTH (Runs{PLATFORM_BOTH, ""})
#define HOST_ONLY(why) (Runs{PLATFORM_HOST, why})
#define WINE_ONLY(why) (Runs{PLATFORM_WINE, why})
/* Runs on both, but takes real minutes under Wine: there the runner gives it
   a Wine of its own beside the other checks; KFF_LONG=0 leaves it out. */
#define BOTH_LONG_ON_WINE(why) (Runs{PLATFORM_HOST | PLATFORM_WINE_LONG, why})

/* ---- the checker ----------------------------------------------------------- */

/* Records a failure of the current row: "ROW: what: expected E, got A". */
void Failure(const std::string& what, const std::string& expected, const std::string& actual);
/* A line for the log of the current row. */
void Note(const std::string& text);
/* The current row can't be made here, for the reason given: it reports as
   skipped (GoogleTest's skip on the host, a SKIP line in the Wine runner's
   summary), never as passed. The row returns after it. */
void Skip(const std::string& why);
const std::string& CurrentRow();

inline std::string Shown(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') out += (char)c;
        else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}
inline std::string Shown(const char* s)
{
    return Shown(std::string(s));
}
/* A UTF-16 text: ASCII as it is, every other unit as \uXXXX. */
inline std::string Shown(const std::u16string& s)
{
    std::string out = "\"";
    for (char16_t c : s) {
        char unit[8];
        snprintf(unit, sizeof unit, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\u%04X", (unsigned)c);
        out += unit;
    }
    return out + "\"";
}
inline std::string Shown(bool b)
{
    return b ? "true" : "false";
}
template <class T> std::string Shown(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

/* Compares and reports; the result lets a row stop where the rest would
   make no sense. */
template <class E, class A> bool Check(const std::string& what, const E& expected, const A& actual)
{
    if (expected == actual) return true;
    Failure(what, Shown(expected), Shown(actual));
    return false;
}
inline bool Check(const std::string& what, const char* expected, const std::string& actual)
{
    return Check(what, std::string(expected), actual);
}
/* A condition that has no single expected value. */
inline bool Require(bool condition, const std::string& what)
{
    if (!condition) Failure(what, "true", "false");
    return condition;
}

/* ---- the tables ------------------------------------------------------------- */

/* A copy of the row with one field set, for the named setters a table's row
   type has (C++17 has no designated initialisers), one line each:
       Row Count(int n) const { return With(*this, &Row::count, n); }
   so that a row names each value it gives, and leaves the rest as the
   row type's defaults:
       Fault("PetHungInPaint", BOTH).Arrange(HungArrange).Act(HungAct).SavesCount(3) */
template <class Row, class Field, class Value> constexpr Row With(Row row, Field Row::*field, Value value)
{
    row.*field = value;
    return row;
}

struct ScenarioRow {
    std::string scenario, row;
    Runs runs;
    std::function<void()> walk;
};
std::vector<ScenarioRow>& ScenarioRows();

/* Rows of type Row need the members name and runs. */
template <class Row, size_t N> bool AddScenario(const char* scenario, const Row (&rows)[N], void (*walk)(const Row&))
{
    for (const Row& r : rows) {
        const Row* p = &r;
        ScenarioRows().push_back(ScenarioRow{scenario, r.name, r.runs, [p, walk] { walk(*p); }});
    }
    return true;
}
#define SCENARIO(Name, rows, walk) static const bool Name##Added = AddScenario(#Name, rows, walk)

/* A row that is code of its own, in the order the file gives them:
       ROW(Scenario, Name, BOTH) { ...the row's steps... } */
inline bool AddRow(const char* scenario, const char* name, Runs runs, void (*walk)())
{
    ScenarioRows().push_back(ScenarioRow{scenario, name, runs, walk});
    return true;
}
#define ROW(Scenario, Name, runs)                                                                                      \
    static void Scenario##_##Name();                                                                                   \
    static const bool Scenario##_##Name##Added = AddRow(#Scenario, #Name, runs, Scenario##_##Name);                    \
    static void Scenario##_##Name()

#endif
