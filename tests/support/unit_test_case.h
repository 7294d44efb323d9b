// What every Qt test case that runs the simulated unit shares: the check its initTestCase makes
// that the unit's program is there, and COM numbers handed out once each. A test class takes it
// as a second base after QObject.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <string>
#include <vector>

#include "support/unit_process.h"

class UnitTestCase {
  protected:
    // Called by initTestCase: without the unit's program no test of the case can run, and the
    // case fails at once, naming the path it looked for.
    static void RequireUnitProgram() {
        QVERIFY2(QFile::exists(QString::fromStdString(unittest::UnitExecutable())),
                 unittest::UnitExecutable().c_str());
    }

    // The unit's command line: `args`, then the faults the test row asks for.
    static std::vector<std::string> UnitArgs(std::vector<std::string> args,
                                             const QStringList& faults) {
        for (const QString& fault : faults) {
            args.push_back(fault.toStdString());
        }
        return args;
    }

    // A COM number no earlier unit of this test case was given, so that a unit still lingering
    // from an earlier test function never holds the number the next one asks for.
    unsigned NextCom() { return m_nextCom++; }

  private:
    unsigned m_nextCom = 1;
};
