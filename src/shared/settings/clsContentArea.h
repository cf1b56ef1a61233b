#pragma once

#include "shared/settings/clsSubtemplates.h"

#include <QString>

#include <memory>
#include <optional>

// One content area of a template: its presentation settings and its subtemplates.
class clsContentArea
{
public:
    QString ContentAreaName; // "(default)" for the unnamed area; the key in its list
    qint32 BackgroundColor = -1; // -1: the page's colour applies
    qint32 TextColor = -1;
    qint32 LinkColor = -1;
    qint32 ShowTitles = 1;
    qint32 BackToTop = 1;
    qint32 MaxWidth = 0;
    QString FontName = QStringLiteral("Arial");
    qint32 FontSize = 10;
    bool Verified = false; // found again in the template file; never written
    clsSubtemplates subTemplates;
    // The record's font field when it was too short to be a font name, so that FontName holds
    // "Arial" in its place; unset for a name read whole and for an area made without a record.
    std::optional<QString> ShortFontField;

    // True while FontName is the "Arial" that stands in for a font name too short to be one: the
    // template's pages are written in Arial, while the editor's area list shows the template's
    // own font for the area.
    bool FontNameStandsIn() const;

    // The first subtemplate marked as default; nullptr when none is.
    std::shared_ptr<clsSubtemplate> DefaultSubtemplate() const;

    // The area record: nine fields joined by '"', then "$Subtemplate$" and each subtemplate. A
    // font field too short to be a name goes back as it was read while FontName stands in for it.
    QString Settings() const;
    // Sets every field from a record (fallbacks for what does not read) and replaces the
    // subtemplates; Verified stays as it was.
    void setSettings(const QString &record);

    static const QString &SubtemplateSeparator();
};
