#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvex {

class Session;

// One rebuild of an index of a central table: the index that passes the test is dropped, and the index is
// made anew under the first free numbered name.
struct IndexStep {
    struct Test {
        int position;  // 1-based column position in the index; 0: any position
        QString column;
    };
    QString statusText;
    QString table;
    QStringList columns;      // of the index made, in order
    std::vector<Test> tests;  // an index passes when any of them holds
    QString prefix;
    int firstNumber;
};

// Steps 1, 2, 3, 4a, 4b and 4c, in the order they run.
const std::vector<IndexStep>& indexSteps();

struct AnalyzeStep {
    QString statusText;
    QStringList tables;
};
const std::vector<AnalyzeStep>& analyzeSteps();

// The ticks of the window.
struct TuningChoice {
    bool partytrn = false;    // Check1
    bool cobill = false;      // Check2
    bool costocktrn = false;  // Check3
    bool cotrnmast = false;   // Check4
    bool analyze = false;     // Check5
};

// The names of the company's indexes of the step's table that pass its test, the one that is dropped first.
QStringList matchingIndexes(const Session& s, const IndexStep& step);
// The first name from the step's first number that no index of the company holds.
QString freeIndexName(const Session& s, const QString& prefix, int firstNumber);
// One index step, in one transaction; returns the name of the index made. Throws DbError when the database
// refuses a statement; a table another user holds for more than a few seconds is named in its text.
QString runIndexStep(Session& s, const IndexStep& step);
void runAnalyzeStep(Session& s, const AnalyzeStep& step);

// The ticked steps in order. The status is told before the statements it names run. The first refused
// statement ends the run (DbError); what ran before stays.
void runDataTuning(Session& s, const TuningChoice& choice, const std::function<void(const QString&)>& status = {});

}  // namespace tarvex
