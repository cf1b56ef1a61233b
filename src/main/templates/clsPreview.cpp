#include "main/templates/clsPreview.h"

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

bool clsPreview::InitialSetup()
{
    const Db &db = modBrevant::m_oMainDatabase;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Publication")).toInt() > 0)
        return false;

    Db::Transaction transaction(db);
    const QDateTime now = Clock::now();
    const qint64 templateId = db.add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Sample Template")}});
    const qint64 listId =
        db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Sample Mailing List")}});
    db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                      {QStringLiteral("Email"), QStringLiteral("member@example.com")},
                                      {QStringLiteral("FirstName"), QStringLiteral("Sample")},
                                      {QStringLiteral("LastName"), QStringLiteral("Member")},
                                      {QStringLiteral("FullName"), QStringLiteral("Sample Member")},
                                      {QStringLiteral("Greeting"), QStringLiteral("Sample")},
                                      {QStringLiteral("_Status"), modSchema::MemberStatus::Subscribed},
                                      {QStringLiteral("_DateEntered"), now},
                                      {QStringLiteral("_SourceID"), modSchema::MemberSource::ByHand}});
    db.add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("Sample Calendar")},
                                           {QStringLiteral("PublicationTypeID"), modSchema::PublicationType::Calendar}});
    const qint64 cardId =
        db.add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("Sample Greeting Card")},
                                               {QStringLiteral("PublicationTypeID"), modSchema::PublicationType::GreetingCard}});
    db.add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), cardId},
                                     {QStringLiteral("IssueName"), QStringLiteral("Sample Greeting Card")},
                                     {QStringLiteral("SubjectLine"), QString()},
                                     {QStringLiteral("TemplateID"), templateId},
                                     {QStringLiteral("IssueDate"), now}});
    const qint64 newsletterId =
        db.add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("Sample Newsletter")},
                                               {QStringLiteral("PublicationTypeID"), modSchema::PublicationType::Newsletter}});
    db.add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), newsletterId},
                                     {QStringLiteral("IssueName"), QStringLiteral("Sample Issue")},
                                     {QStringLiteral("SubjectLine"), QStringLiteral("Sample Issue")},
                                     {QStringLiteral("TemplateID"), templateId},
                                     {QStringLiteral("IssueDate"), now},
                                     {QStringLiteral("ContentStyle"), modSchema::ContentStyle::Template}});
    transaction.commit();

    Registry::write(Registry::Root::LocalMachine, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                    QStringLiteral("InitialSetup"), -1, Registry::DWord);
    return true;
}

qint32 clsPreview::CreateFirstMailingList()
{
    const Db &db = modBrevant::m_oMainDatabase;
    Db::Transaction transaction(db);
    const auto listId =
        qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("My Mailing List")}}));
    db.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                      {QStringLiteral("Email"), QStringLiteral("john.sample@example.com")},
                                      {QStringLiteral("FullName"), QStringLiteral("John Sample")},
                                      {QStringLiteral("FirstName"), QStringLiteral("John")},
                                      {QStringLiteral("LastName"), QStringLiteral("Sample")},
                                      {QStringLiteral("Greeting"), QStringLiteral("John")},
                                      {QStringLiteral("BirthMonth"), 11},
                                      {QStringLiteral("BirthDay"), 4},
                                      {QStringLiteral("_Status"), modSchema::MemberStatus::Subscribed},
                                      {QStringLiteral("_DateEntered"), Clock::now()},
                                      {QStringLiteral("_SourceID"), modSchema::MemberSource::ByHand}});
    transaction.commit();
    return listId;
}
