// The bytes the Qt tests compare: a schedule table's, a clock frame's, and a file's read or
// written whole.
#pragma once

#include <string>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include "link/clock.h"
#include "schedule/program_table.h"

// The table's bytes as they stand, all 9504 of them.
inline QByteArray TableBytes(const tarvex::ProgramTable& table) {
    return {reinterpret_cast<const char*>(table.bytes), static_cast<qsizetype>(tarvex::TABLE_SIZE)};
}

// The seven clock bytes a clock set carries.
inline QByteArray Bytes(const tarvex::ClockBytes& clock) {
    return QByteArray(reinterpret_cast<const char*>(clock.data()), static_cast<int>(clock.size()));
}

// The whole file; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
inline QByteArray ReadFile(const std::string& path) {
    return ReadFile(QString::fromStdString(path));
}

// Writes the file anew with `bytes`; false unless all of them were written.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
