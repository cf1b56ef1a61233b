#pragma once

#include <QIcon>

// The main window's 18 icons of 16 x 16 pixels, addressed by position 1 to 18, shared by the
// navigation tree and the small icons of the panes' lists. Each kind of item has a root icon
// (several items), an item icon and the item icon greyed for a hidden item.
namespace ImageList1 {

enum Position {
    Publications = 1,
    Publication = 2,
    Issue = 3,
    IssueHidden = 4,
    Cards = 5,
    Card = 6,
    CardHidden = 7,
    ContentBank = 8,
    MailingLists = 9,
    MailingList = 10,
    MailingListHidden = 11,
    Calendars = 12,
    Calendar = 13,
    CalendarHidden = 14,
    Templates = 15,
    Template = 16,
    TemplateHidden = 17,
    Home = 18,
};

constexpr int Count = 18;

// A node or list item showing one of these is a hidden item.
bool isHiddenIcon(int position);

// The icon at a position; an empty icon outside 1 to 18.
QIcon icon(int position);

}
