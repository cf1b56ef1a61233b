/*
 * Lists the columns of the Member table and turns their values into text or tests them for zero.
 * read() gives each column a Kind through kindOfType, and valueText and isZero take that Kind
 * beside the value to choose the conversion. Both also check the type the value itself carries,
 * since a date or Yes/No may arrive as text. Nothing is kept between calls.
 */
#include "shared/settings/modMemberFields.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QDateTime>

namespace {

// Text is tried as an ISO date first, then by VB::ParseDate; the result can still be invalid, so
// callers must allow for that.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString text = v.toString();
    QDateTime when = VB::FromIsoDateTime(text);
    if (!when.isValid())
        when = VB::ParseDate(text);
    return when;
}

bool isTrue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty())
        return false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return VB::Val(t) != 0;
}

}

namespace modMemberFields {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool isZero(const QVariant &value, Kind kind)
{
    // Without this test a null Yes/No would read as empty text, hence as False, and count as zero.
    if (isNull(value))
        return false;
    switch (kind) {
    case Kind::Text:
        return false;
    case Kind::DateTime:
        return asDateTime(value) == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    case Kind::YesNo:
        return !isTrue(value);
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok && d == 0;
    }
    }
}

QString valueText(const QVariant &value, Kind kind)
{
    if (isNull(value))
        return QString();
    switch (kind) {
    case Kind::DateTime: {
        const QDateTime when = asDateTime(value);
        // A date that cannot be parsed comes out as its stored text, not as an empty one.
        return when.isValid() ? VB::GeneralDate(when) : value.toString();
    }
    case Kind::YesNo:
        return isTrue(value) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Long:
    case Kind::Other:
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return VB::NumberText(value.toDouble());
        return value.toString();
    case Kind::Text:
        break;
    }
    return value.toString();
}

Kind kindOfType(int dbType)
{
    switch (dbType) {
    case DbType::Text: return Kind::Text;
    case DbType::Date: return Kind::DateTime;
    case DbType::Long: return Kind::Long;
    case DbType::YesNo: return Kind::YesNo;
    default: return Kind::Other;
    }
}

QVector<Field> read(const Db &db)
{
    QVector<Field> fields;
    for (const Db::Field &f : db.fields(QStringLiteral("Member")))
        fields.push_back({f.name, kindOfType(f.type)});
    if (fields.isEmpty())
        throw BvnError(DbErr::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query 'Member'."));
    return fields;
}

}
