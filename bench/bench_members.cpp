// The member list at 100,000 and at 1,000,000 members: how long from selecting a list to its
// first rows drawn, a search, a jump to the middle and to the end, a sort by another column, and
// how much memory the list takes beside its length.
//
//   bench_members [members...] [--folder DIR]     (default: 100000 1000000)

#include "BenchMembers.h"
#include "main/members/clsMemberListModel.h"
#include "main/members/modMemberCriteria.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString emailOf(int list, int i) { return QStringLiteral("m%1.%2@example%3.org").arg(list).arg(i, 7, 10, QLatin1Char('0')).arg(i % 97); }

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void fill(const Db &db, qint32 list, int count)
{
    Db::Transaction t(db);
    Db::Adder adder(db, QStringLiteral("Member"),
                    {QStringLiteral("MailingListID"), QStringLiteral("Email"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
                     QStringLiteral("Greeting"), QStringLiteral("_Status"), QStringLiteral("_DateEntered")});
    for (int i = 0; i < count; ++i) {
        // Names in no particular order, as a list grown over the years holds them.
        const int scrambled = int((quint64(i) * 2654435761u) % quint64(count));
        adder.add({list, emailOf(list, i), QStringLiteral("First%1").arg(scrambled % 5000), QStringLiteral("Last%1").arg(scrambled),
                   QStringLiteral("Dear %1").arg(scrambled % 5000), benchStatusOf(i), QStringLiteral("2024-01-15 00:00:00")});
    }
    t.commit();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--folder") && i + 1 < args.size())
            folder = args.at(++i);
        else
            sizes << args.at(i).toInt();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir temp(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_members-XXXXXX")
                                        : folder + QStringLiteral("/bench_members-XXXXXX"));
    Db::OpenOptions options;
    options.create = true;
    const Db db = Db::open(temp.path() + QStringLiteral("/bvn.mdb"), QStringLiteral("bench"), options);
    modSchema::CreateMainDatabase(db);

    QTableView view;
    clsMemberListModel model;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();

    std::printf("%-10s %10s %10s %10s %10s %10s %10s %10s %8s\n", "members", "fill s", "first ms", "find ms", "nofind ms",
                "middle ms", "end ms", "sort ms", "RSS MB");
    qint32 list = 0;
    for (int count : sizes) {
        ++list;
        db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("List %1").arg(list)}});
        QElapsedTimer t;
        t.start();
        fill(db, list, count);
        const double fillS = ms(t) / 1000.0;
        model.clear();
        const long rssBefore = rssKb();

        // Selecting the list: the count, then the rows the window shows, drawn.
        t.restart();
        model.load(db, list, {}, 0);
        view.scrollToTop();
        view.viewport()->repaint();
        const double first = ms(t);

        // A search whose only match is far down the list, and one that matches nothing.
        const QString last = QStringLiteral("m%1.%2@").arg(list).arg(count - 1, 7, 10, QLatin1Char('0'));
        t.restart();
        const int found = model.findNext(last, 0);
        view.scrollTo(model.index(found, 0));
        view.viewport()->repaint();
        const double find = ms(t);
        t.restart();
        const int none = model.findNext(QStringLiteral("nobody-has-this"), 0);
        const double nofind = ms(t);

        t.restart();
        view.scrollTo(model.index(count / 2, 0));
        view.viewport()->repaint();
        const double middle = ms(t);
        t.restart();
        view.scrollToBottom();
        view.viewport()->repaint();
        const double end = ms(t);

        t.restart();
        model.sortByColumn(clsMemberListModel::FirstName);
        view.scrollToTop();
        view.viewport()->repaint();
        const double sort = ms(t);
        model.sortByColumn(clsMemberListModel::LastName);

        // Walk the whole list a screen at a time: the pages held stay bounded.
        for (int r = 0; r < count; r += count / 200)
            model.index(r, 0).data();
        const long rssAfter = rssKb();
        std::printf("%-10d %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %8.1f%s\n", count, fillS, first, find, nofind, middle,
                    end, sort, double(rssAfter - rssBefore) / 1024.0, found < 0 || none >= 0 ? "  (search gave a wrong row)" : "");
        std::fflush(stdout);
    }
    std::printf("aims: first rows under 200 ms at 100,000 and under 1 s at 1,000,000; memory not growing with the length\n");
    return 0;
}
