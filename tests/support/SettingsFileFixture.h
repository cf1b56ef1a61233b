#pragma once

#include "shared/settings/clsSettings.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Writes and reads settings files by hand, so that tests can lay down records the program
// itself never writes (odd keys, missing key ends, damaged data) and look inside saved files.
namespace SettingsFileFixture {

// <home>/data/ with its Settings folder not yet made.
QString dataFolder();
QString settingsPath(const QString &fileName);

QByteArray scramble(const QString &text);
QString unscramble(const QByteArray &bytes);

// The record text of the records (each: mark, key, key end, value).
QByteArray recordText(const std::vector<std::pair<QString, QString>> &records);
// Compresses the record text into the file's form and writes it.
void writeFile(const QString &fileName, const QByteArray &recordText);
void writeRecords(const QString &fileName, const std::vector<std::pair<QString, QString>> &records);
// The uncompressed record text of a file.
QByteArray readRecordText(const QString &fileName);
// The file's keys in file order.
QStringList keysInFile(const QString &fileName);
QByteArray fileBytes(const QString &fileName);

// The answers the error reporter gave and the reports it saw, for the trapping loaders.
struct ReportedError {
    long number;
    QString description;
    QString procedure;
};
class ScopedReporter
{
public:
    explicit ScopedReporter(std::vector<int> answers = {});
    ~ScopedReporter();
    const std::vector<ReportedError> &reports() const { return m_reports; }

private:
    std::vector<int> m_answers;
    std::vector<ReportedError> m_reports;
};

}
