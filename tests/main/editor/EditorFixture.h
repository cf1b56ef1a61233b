#pragma once

#include "main/editor/frmNewContent.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

// The content editor with the commands that other files of the window build standing in as
// counters, so a test sees how often a key or a button ran them.
class CountingEditor : public frmNewContent
{
    Q_OBJECT

public:
    QStringList ran;

public Q_SLOTS:
    void SetBold() { ran << QStringLiteral("SetBold"); }
    void SetItalic() { ran << QStringLiteral("SetItalic"); }
    void SetUnderline() { ran << QStringLiteral("SetUnderline"); }
    void SetCenterJustify() { ran << QStringLiteral("SetCenterJustify"); }
    void SetLeftJustify() { ran << QStringLiteral("SetLeftJustify"); }
    void SetRightJustify() { ran << QStringLiteral("SetRightJustify"); }
    void SetHyperlink() { mnuInsertHyperlink_Click(); }
    void mnuInsertHyperlink_Click() { ran << QStringLiteral("mnuInsertHyperlink_Click"); }
    void mnuInsertImage_Click() { ran << QStringLiteral("mnuInsertImage_Click"); }
    void mnuFormatTColor_Click() { ran << QStringLiteral("mnuFormatTColor_Click"); }
    void mnuFormatBColor_Click() { ran << QStringLiteral("mnuFormatBColor_Click"); }
};

// A data folder made by the set-up step, the main database open as the program's connection,
// and the editor shown, active, with the focus in its text.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("editor.main"));
        QApplication::clipboard()->clear();
        form = std::make_unique<CountingEditor>();
        form->setWorkingFolder(data);
        rtc = form->TXTextControl1;
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        rtc->editor()->setFocus();
    }

    void TearDown() override
    {
        form.reset();
        QApplication::clipboard()->clear();
        modBrevant::m_oMainDatabase.close();
    }

    static Db db() { return modBrevant::m_oMainDatabase; }

    void type(const QString &text) { QTest::keyClicks(rtc->editor(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, QWidget *to = nullptr)
    {
        QTest::keyClick(to ? to : QApplication::focusWidget(), k, m);
    }
    static void setClipboardText(const QString &text) { QApplication::clipboard()->setText(text); }
    static void setClipboard(QMimeData *mime) { QApplication::clipboard()->setMimeData(mime); }

    QString data;
    std::unique_ptr<CountingEditor> form;
    RichTextControl *rtc = nullptr;
};
