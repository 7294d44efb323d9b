/*
 * Keeps a copy of the table as the file holds it and signals when the live table starts or stops
 * differing from it.
 */
#include "app/schedule_document.h"

#include "schedule/schedule_diff.h"

CScheduleDocument::CScheduleDocument(const tarvex::ProgramTable& table, QObject* parent)
    : QObject(parent), m_table(table), m_known(table) {}

void CScheduleDocument::Remember(const QString& path) {
    m_known = m_table;
    m_path = path;
    m_modified = false;
    emit StateChanged();
}

void CScheduleDocument::Restore(const QString& path, const tarvex::ProgramTable& known) {
    m_known = known;
    m_path = path;
    // Needs the new m_known, which Modified() compares with the live table.
    m_modified = Modified();
    emit StateChanged();
}

bool CScheduleDocument::Modified() const {
    return !tarvex::CompareTables(m_known, m_table).empty();
}

void CScheduleDocument::TableTouched() {
    const bool modified = Modified();
    // Further edits to an already changed table emit nothing.
    if (modified != m_modified) {
        m_modified = modified;
        emit StateChanged();
    }
}
