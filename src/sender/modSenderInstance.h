#pragma once

#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// One sender at a time works on the jobs of a hand-over folder (and so of a data folder): a
// second one started meanwhile ends at once, and the first takes the job handed over after its
// current one. The claim is a lock file in the hand-over folder, given up only while the
// hand-over lock is held and no job waits, so that a job handed over is always taken by the
// sender that runs or by the one started for it.
namespace modSenderInstance {

// Claims the hand-over folder for this process; false when another live sender holds it. A claim
// this process holds on another folder is given up first. A claim whose file cannot be written
// (a full disk) is no other sender's: that throws BvnError naming the file and the cause.
bool claim();
// Gives the claim up when no job waits but those passed over; true when it was given up. Takes
// the hand-over lock.
bool releaseUnlessJobWaits(const QList<int> &passOver = {});
void release();

QString lockPath();

}
