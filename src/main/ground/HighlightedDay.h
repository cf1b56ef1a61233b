#pragma once

#include <QtGlobal>

// One day in a calendar's set of highlighted or selected days.
class HighlightedDay
{
public:
    double HighlightedDate = 0; // the date as it was passed in, time of day included
    qint32 Color = 0;           // highlight colour (red in the low byte); 0 for a selection
    qint32 Count = 0;           // highlight calls not yet undone; 1 for a selection
};
