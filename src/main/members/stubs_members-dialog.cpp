// Stand-ins for what the member list provides; removed when the member list arrives.

#include "main/shell/frmBrevant.h"

void frmBrevant::LoadMembers(const QString &, qint32) {}
void frmBrevant::LoadGroups(qint32) {}
void frmBrevant::RefreshMemberItem(qint32) {}
void frmBrevant::ShowMemberCounts() {}
