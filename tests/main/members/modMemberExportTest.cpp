#include "main/members/modMemberExport.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbFixture.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(MemberExport, EveryValueReadsBackAsOneValue)
{
    const struct {
        QStringList values;
        const char *line;
    } cases[] = {
        {{"a", "", "b"}, R"("a","","b")"},
        {{"Smith, John"}, R"("Smith, John")"},
        {{"say \"hi\""}, R"("say ""hi""")"},
        {{"two\r\nlines", "x"}, "\"two\r\nlines\",\"x\""},
        {{"\""}, R"("""")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modMemberExport::CsvLine(c.values), QString::fromUtf8(c.line));
}

TEST(MemberExport, ValuesAreWrittenAsTheirTypesShowThem)
{
    const struct {
        QVariant value;
        int type;
        const char *text;
    } cases[] = {
        {QVariant(), DbType::Text, ""},
        {QStringLiteral("2024-03-05 00:00:00"), DbType::Date, "3/5/2024"},
        {QStringLiteral("2024-03-05 14:30:00"), DbType::Date, "3/5/2024 2:30:00 PM"},
        {-1, DbType::YesNo, "True"},
        {0, DbType::YesNo, "False"},
        {1234567, DbType::Long, "1234567"},
        {2.5, DbType::Double, "2.5"},
        {QStringLiteral("text"), DbType::Memo, "text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modMemberExport::ValueText(c.value, c.type), QString::fromUtf8(c.text)) << c.text;
}

TEST(MemberExport, FileHoldsTheHeaderAndTheListedMembersInListOrder)
{
    Db db = DbFixture::createMain(QStringLiteral("export-test"));
    db.addField(QStringLiteral("Member"), QStringLiteral("Town"), DbType::Text, 50);
    auto add = [&](const QString &email, const QVariant &first, const QVariant &notes) {
        return qint32(db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                        {QStringLiteral("Email"), email},
                                                        {QStringLiteral("FirstName"), first},
                                                        {QStringLiteral("Notes"), notes},
                                                        {QStringLiteral("Town"), QStringLiteral("Zürich")}}));
    };
    const qint32 a = add(QStringLiteral("a@x.org"), QStringLiteral("Ann"), QStringLiteral("likes \"quotes\", commas"));
    const qint32 b = add(QStringLiteral("b@x.org"), QVariant(), QStringLiteral("line one\r\nline two"));
    const qint32 gone = 999; // deleted after the list was filled
    const QList<qint32> listed = {b, gone, a};

    QList<int> progress;
    const QString path = TestEnvironment::home() + QStringLiteral("members.txt");
    modMemberExport::ExportMembers(db, path, int(listed.size()), [&](int row) { return listed.at(row); },
                                   [&](int percent) { progress << percent; });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected =
        "\"Email\",\"FullName\",\"FirstName\",\"LastName\",\"Greeting\",\"BirthMonth\",\"BirthDay\",\"Notes\",\"Town\"\r\n"
        "\"b@x.org\",\"\",\"\",\"\",\"\",\"\",\"\",\"line one\r\nline two\",\"Z\xfcrich\"\r\n"
        "\"a@x.org\",\"\",\"Ann\",\"\",\"\",\"\",\"\",\"likes \"\"quotes\"\", commas\",\"Z\xfcrich\"\r\n";
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_EQ(progress, (QList<int>{33, 66, 100}));
    EXPECT_EQ(modMemberExport::ExportedFields(db),
              (QStringList{"Email", "FullName", "FirstName", "LastName", "Greeting", "BirthMonth", "BirthDay", "Notes", "Town"}));

    // A folder that cannot take the file is an error, not an empty export.
    EXPECT_THROW(modMemberExport::ExportMembers(db, TestEnvironment::home() + QStringLiteral("no/such/folder/x.txt"), 1,
                                                [&](int) { return a; }),
                 BvnError);
    db.close();
}

}
