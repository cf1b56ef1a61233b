#pragma once

#include "shared/settings/Db.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class QSqlQueryModel;

// A data control: a database file and a record source whose rows a grid shows. Setting the
// database opens the control's own connection to the file; Refresh runs the record source
// again. The record source's values are bound, never put into its text.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(const QString &name, QObject *parent = nullptr);
    ~DataControl() override;

    void setDatabaseName(const QString &path);
    QString DatabaseName() const { return m_path; }
    void setRecordSource(const QString &sql, const QVariantList &values = {});
    QString RecordSource() const { return m_sql; }
    QVariantList RecordSourceValues() const { return m_values; }

    // Runs the record source again (nothing without one). Throws BvnError on a database failure.
    void Refresh();
    int refreshCount() const { return m_refreshes; }
    QSqlQueryModel *model() const { return m_model; }
    Db database() const { return m_db; }

private:
    QString m_path;
    QString m_sql;
    QVariantList m_values;
    Db m_db;
    QSqlQueryModel *m_model;
    int m_refreshes = 0;
};
