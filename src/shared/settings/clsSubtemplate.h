#pragma once

#include <QString>

// One subtemplate of a content area: an HTML file the area's articles can be laid out in.
class clsSubtemplate
{
public:
    QString FileName;           // full path of the source file; the key in its list
    qint32 BackgroundColor = 0; // -1: no colour of its own
    qint32 TextColor = 0;
    bool DefaultSubtemplate = false;

    // "path,background,text,default" (default -1 or 0); a path is cut at its first comma.
    QString Settings() const;
    void setSettings(const QString &record);
};
