/*
 * Checks the two steps of a mail merge apart from each other, by tables of cases: putting values
 * into the tags of a text, and choosing the text that a field's value becomes. A clsMergeText is
 * made from a template and the field names, and merge then takes the values in the order of those
 * names. forField gets its defaults through a function, so the tests need no database.
 */
#include "sender/clsMergeText.h"
#include "sender/modMergeValue.h"

#include <QDateTime>

#include <gtest/gtest.h>

using modMergeValue::Field;
using modMergeValue::FieldKind;

TEST(MergeText, ReplacesTagsOfMemberFieldsOnly)
{
    // Names and values belong together by position: a tag naming fields[1] gets values[1], "Zoë".
    const QStringList fields{"Email", "FirstName", "Greeting"};
    const QVector<QString> values{"zoe@example.org", "Zoë", "Dear Zoë"};
    const struct { const char *in; const char *out; } cases[] = {
        {"[bvn_data_Greeting], hello", "Dear Zoë, hello"},
        {"[BVN_DATA_GREETING]|[bvn_data_firstname]", "Dear Zoë|Zoë"},            // any letter case
        {"[bvn_data_Company] stays", "[bvn_data_Company] stays"},                // not a Member field
        {"a[bvn_data_Email]b[bvn_data_Email]c", "azoe@example.orgbzoe@example.orgc"},
        {"[bvn_data_[bvn_data_Email]", "[bvn_data_zoe@example.org"},            // inner tag still found
        {"[bvn_data_Email", "[bvn_data_Email"},                                  // never closed
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clsMergeText(QString::fromUtf8(c.in), fields).merge(values), QString::fromUtf8(c.out)) << c.in;
}

TEST(MergeText, ValueLookingLikeATagIsNotMergedAgain)
{
    const QStringList fields{"FirstName", "LastName"};
    const clsMergeText t("[bvn_data_FirstName] [bvn_data_LastName]", fields);
    // The first value is itself the tag of the second field. If the result were searched again, it
    // would come out as "Müller Müller".
    EXPECT_EQ(t.merge({"[bvn_data_LastName]", "Müller"}), QString::fromUtf8("[bvn_data_LastName] Müller"));
}

TEST(MergeValue, ByFieldKind)
{
    const auto defaults = [](const QString &f) -> std::optional<QString> {
        if (f.compare("Greeting", Qt::CaseInsensitive) == 0)
            return QString("Friend");
        if (f == "BirthDay")
            return QString("soon");
        if (f == "Notes")
            return QString("none");
        // No default is not the same as an empty one: without a default, a Null becomes empty text
        // but a 0 in a Long field stays "0".
        return std::nullopt;
    };
    const Field greeting{"Greeting", FieldKind::Text};
    const Field company{"Company", FieldKind::Text};
    const Field birthDay{"BirthDay", FieldKind::Long};
    const Field birthMonth{"BirthMonth", FieldKind::Long};
    const Field dob{"DateOfBirth", FieldKind::DateTime};
    const Field notes{"Notes", FieldKind::Other};
    const Field status{"_Status", FieldKind::Long};
    const Field textOnly{"_TextOnly", FieldKind::YesNo};
    const Field vip{"Vip", FieldKind::YesNo};

    // With found false the value is ignored even when there is one: Company gives an empty text,
    // not "Acme". The date comes as text with a time and leaves as month/day/year without the
    // time.
    const struct { Field field; QVariant value; bool found; const char *out; } cases[] = {
        {greeting, QString("Hi"), true, "Hi"},
        {greeting, QString(""), true, "Friend"},            // empty text takes the default
        {greeting, QVariant(), true, "Friend"},             // Null too
        {company, QVariant(), true, ""},                    // no default: removed
        {company, QString("0"), true, "0"},                 // the digit 0 is text
        {birthDay, 0, true, "soon"},                        // 0 takes the default
        {birthMonth, 0, true, "0"},                         // 0 without a default stays 0
        {birthMonth, QVariant(), true, ""},                 // Null without a default is empty
        {birthDay, 12, true, "12"},
        {dob, QString("1980-02-29 00:00:00"), true, "2/29/1980"},
        {notes, QString(""), true, ""},                     // other kinds: only Null takes the default
        {notes, QVariant(), true, "none"},
        {status, 1, true, ""},                              // "_" fields are always removed
        {textOnly, -1, true, ""},
        {vip, -1, true, "True"},
        {vip, 0, true, "False"},
        {greeting, QString("Hi"), false, "Friend"},         // no member: defaults only
        {company, QString("Acme"), false, ""},
        {status, 1, false, ""},
    };
    // Several cases share a field, so a failure prints the value beside the name.
    for (const auto &c : cases)
        EXPECT_EQ(modMergeValue::forField(c.field, c.value, c.found, defaults), QString(c.out))
            << c.field.name.toStdString() << " " << c.value.toString().toStdString();
}
