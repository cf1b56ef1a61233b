#include "main/replies/DataControl.h"

#include "platform/BvnError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

DataControl::DataControl(const QString &name, QObject *parent)
    : QObject(parent)
    , m_model(new QSqlQueryModel(this))
{
    setObjectName(name);
}

DataControl::~DataControl()
{
    m_model->clear();
    if (m_db.isOpen())
        m_db.close();
}

void DataControl::setDatabaseName(const QString &path)
{
    m_model->clear();
    m_path = path;
    m_db = Db::open(path, QStringLiteral("bvn_data_%1_%2").arg(objectName()).arg(quintptr(this), 0, 16));
}

void DataControl::setRecordSource(const QString &sql, const QVariantList &values)
{
    m_sql = sql;
    m_values = values;
}

void DataControl::Refresh()
{
    ++m_refreshes;
    if (m_sql.isEmpty() || !m_db.isOpen())
        return;
    QSqlQuery query(m_db.database());
    if (!query.prepare(m_sql))
        throw BvnError(DbErr::General, query.lastError().text(), QStringLiteral("DataControl_Refresh"));
    for (const QVariant &v : m_values)
        query.addBindValue(v);
    if (!query.exec())
        throw BvnError(DbErr::General, query.lastError().text(), QStringLiteral("DataControl_Refresh"));
    m_model->setQuery(std::move(query));
    while (m_model->canFetchMore())
        m_model->fetchMore();
    if (m_model->lastError().isValid())
        throw BvnError(DbErr::General, m_model->lastError().text(), QStringLiteral("DataControl_Refresh"));
}
