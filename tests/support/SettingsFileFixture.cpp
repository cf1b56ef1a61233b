/*
 * Turns key and value pairs into the bytes of a settings file and back. Writing joins the
 * scrambled records, widens the bytes to a string through Codec1252, compresses it and saves it
 * below the test's data folder; reading takes the same steps backwards. The error reporter is
 * separate from this: it is installed in clsSettings while its object lives.
 */
#include "support/SettingsFileFixture.h"

#include "platform/Codec1252.h"
#include "shared/settings/clsSettings_Fields.h"
#include "shared/settings/modZlib.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace SettingsFileFixture {

QString dataFolder()
{
    return TestEnvironment::home() + QStringLiteral("data/");
}

QString settingsPath(const QString &fileName)
{
    return dataFolder() + QStringLiteral("Settings/") + fileName;
}

// Each character becomes its index in the substitution table plus 32: index 5 gives byte 37, which
// unscramble() takes back to index 5. Characters below 32 pass unchanged, and one that is not in
// the table becomes 31, from which it cannot be recovered.
QByteArray scramble(const QString &text)
{
    const QString &table = SettingsFields::substitutionTable();
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 32)
            out += char(c.unicode());
        else
            out += char(table.indexOf(c) < 0 ? 31 : table.indexOf(c) + 32);
    }
    return out;
}

QString unscramble(const QByteArray &bytes)
{
    const QString &table = SettingsFields::substitutionTable();
    QString out;
    for (char ch : bytes) {
        const int c = uchar(ch);
        if (c < 32)
            out += QChar(c);
        else if (c - 32 < table.size())
            out += table.at(c - 32);
    }
    return out;
}

QByteArray recordText(const std::vector<std::pair<QString, QString>> &records)
{
    QByteArray text;
    for (const auto &[key, value] : records)
        text += '\x02' + scramble(key) + '\0' + scramble(value);
    return text;
}

void writeFile(const QString &fileName, const QByteArray &recordText)
{
    QDir().mkpath(dataFolder() + QStringLiteral("Settings"));
    QFile f(settingsPath(fileName));
    // A failed ASSERT_TRUE leaves this function alone; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(modZlib::CompressString(Codec1252::toUnicode(recordText)));
}

void writeRecords(const QString &fileName, const std::vector<std::pair<QString, QString>> &records)
{
    writeFile(fileName, recordText(records));
}

QByteArray fileBytes(const QString &fileName)
{
    QFile f(settingsPath(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray readRecordText(const QString &fileName)
{
    return Codec1252::fromUnicode(modZlib::UncompressString(fileBytes(fileName)));
}

QStringList keysInFile(const QString &fileName)
{
    QStringList keys;
    const QList<QByteArray> pieces = readRecordText(fileName).split('\x02');
    // Piece 0 is what stands before the first mark, so it holds no key.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        keys << unscramble(pieces[i].left(pieces[i].indexOf('\0')));
    return keys;
}

// Answers are used up from the front, then 0 is given: with {4, 5}, three errors get 4, 5 and 0.
// The callback holds this object's address, so the object must stay in place until its destructor
// takes the callback out.
ScopedReporter::ScopedReporter(std::vector<int> answers) : m_answers(std::move(answers))
{
    clsSettings::setErrorReporter([this](long number, const QString &description, const QString &procedure,
                                         const QString &) {
        m_reports.push_back({number, description, procedure});
        if (m_answers.empty())
            return 0;
        const int a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    });
}

ScopedReporter::~ScopedReporter()
{
    clsSettings::setErrorReporter({});
}

}
