/*
 * Drives the find and replace bar through its fields, buttons and public calls, and reads the
 * outcome from the editor's selection, its text and the bar's status. A search selects a match and
 * reports its rank and the total; a replacement works on the match that is selected and moves on
 * to the next. Other cases cover read-only text, bad templates, a bar deleted in the middle of its
 * own work, and fonts or styles that change while it is open. Positions are counted from the start
 * of the document.
 */
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"

#include "../../applicationchange.h"
#include "testlimits.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

// A shown editor whose only extension is the bar. The editor owns the bar, so the plain pointer is
// good only until something deletes it.
struct Fixture
{
    explicit Fixture(const QString &text)
        : editor(nullptr, PLAIN_TEXT_FEATURES, {codeExtensionProvider<FindReplacePanel>()})
    {
        editor.setPlainText(text);
        editor.resize(500, 300);
        editor.show();
        panel = editor.extension<FindReplacePanel>();
    }
    std::pair<int, int> selection() const
    {
        // Qt's own textCursor, named through the base class because the editor has overloads of
        // that name. The anchor comes first, so a match selected forwards reads as start and end.
        const QTextCursor cursor = editor.QPlainTextEdit::textCursor();
        return {cursor.anchor(), cursor.position()};
    }
    QScrivane editor;
    FindReplacePanel *panel = nullptr;
};

// Hands the key straight to the bar's hook, as a key the editor is about to handle. The result
// tells whether the bar took it; on false it is left to the editor.
bool offerKey(FindReplacePanel *panel, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return panel->beforeEditorKeyPressEvent(&event);
}

} // namespace

class TestFindReplacePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultList_placesTheBarAfterTheEdgeLines()
    {
        QScrivane editor;
        QStringList names;
        // The providers are run once more only to learn the names in list order. Each extension is
        // deleted at once, so the editor's own set stays as it was.
        for (const QCodeExtensionProvider &provider : defaultCodeExtensions()) {
            QCodeExtension *extension = provider(&editor);
            names << extension->extensionName();
            delete extension;
        }
        QCOMPARE(names.indexOf(FindReplacePanel::A_NAME), names.indexOf(QStringLiteral("edge-lines")) + 1);
        auto *panel = editor.extension<FindReplacePanel>();
        QVERIFY(panel);
        QCOMPARE(panel->area(), QCodePanel::Area::Top);
        QVERIFY(panel->isHidden());
    }

    void openAndClose_showTheBarAboveTheText()
    {
        Fixture f(QStringLiteral("foo bar\nfoo"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor, testlimits::waitMs));
        QVERIFY(f.panel->isHidden());
        QCOMPARE(f.editor.viewportMargins().top(), 0);

        // The selected "foo" becomes the search text when the bar opens.
        f.editor.setTextCursor(f.editor.textCursor(0, 3));
        QVERIFY(offerKey(f.panel, Qt::Key_F, Qt::ControlModifier));
        QVERIFY(f.panel->isVisible());
        QCOMPARE(f.panel->searchText(), QStringLiteral("foo"));
        // The open bar takes its height from the top of the viewport, so the text moves down and
        // is not covered. Closing gives the space back.
        QCOMPARE(f.editor.viewportMargins().top(), f.panel->height());
        QCOMPARE(f.panel->geometry().top(), f.editor.contentsRect().top());
        // The selection was the first match.
        QCOMPARE(f.selection(), std::pair(0, 3));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 2"));

        QVERIFY(offerKey(f.panel, Qt::Key_Escape));
        QVERIFY(f.panel->isHidden());
        QCOMPARE(f.editor.viewportMargins().top(), 0);
        QVERIFY(!offerKey(f.panel, Qt::Key_Escape)); // closed: the key is not the bar's
        QVERIFY(!offerKey(f.panel, Qt::Key_F3));
    }

    void keys_searchAsTypedAndStep()
    {
        Fixture f(QStringLiteral("Foo foo FOO"));
        f.panel->openSearch();
        // Each typed letter searches again. The selection stays on the first word while the text
        // grows from "f" to "foo", so the search must not start behind the match it has just made.
        QTest::keyClicks(f.panel->_searchEdit, QStringLiteral("foo"));
        QCOMPARE(f.selection(), std::pair(0, 3));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 3"));
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Return);
        QCOMPARE(f.selection(), std::pair(4, 7));
        QCOMPARE(f.panel->statusText(), QStringLiteral("2 of 3"));
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.selection(), std::pair(0, 3));
        QVERIFY(offerKey(f.panel, Qt::Key_F3, Qt::ShiftModifier));
        QCOMPARE(f.selection(), std::pair(8, 11)); // wrapped

        // Match case: typing through the toggle searches again from here.
        f.panel->_matchCaseButton->click();
        QVERIFY(f.panel->matchCase());
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 1"));
        QCOMPARE(f.selection(), std::pair(4, 7));

        // Moving away leaves the total.
        f.editor.setTextCursor(f.editor.textCursor(1));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 match"));
        f.panel->setSearchText(QStringLiteral("zz"));
        QCOMPARE(f.panel->statusText(), QStringLiteral("No results"));
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Escape);
        QVERIFY(f.panel->isHidden());
    }

    // A no-break space is not a space: the count, the steps and the rank agree.
    void status_countsWhatTheStepsFind()
    {
        // The no-break space is at 1 and the plain spaces are at 3 and 5. Text that treated them
        // alike would give three matches and start at 1.
        Fixture f(QStringLiteral("a\u00A0b a b"));
        f.panel->openSearch();
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Space);
        QCOMPARE(f.selection(), std::pair(3, 4));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 2"));
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Return);
        QCOMPARE(f.selection(), std::pair(5, 6));
        QCOMPARE(f.panel->statusText(), QStringLiteral("2 of 2"));
        QTest::keyClick(f.panel->_searchEdit, Qt::Key_Return);
        QCOMPARE(f.selection(), std::pair(3, 4));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 2"));
        f.panel->setSearchText(QStringLiteral("\u00A0"));
        QCOMPARE(f.selection(), std::pair(1, 2));
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 1"));
    }

    void replace_fromTheMatchTheSearchFound()
    {
        Fixture f(QStringLiteral("foo1 FOO2 Foo3"));
        f.panel->setRegex(true);
        // \1 stands for the digit the expression captured, so "FOO2" becomes "bar2".
        f.panel->setReplaceText(QStringLiteral("bar\\1"));
        f.panel->openSearch();
        f.panel->setSearchText(QStringLiteral("foo(\\d)"));
        QCOMPARE(f.selection(), std::pair(0, 4));
        // Replaces "foo1" and selects the next match. The new text is as long as the old, so
        // "FOO2" is still at 5 to 9.
        f.panel->replace();
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("bar1 FOO2 Foo3"));
        QCOMPARE(f.selection(), std::pair(5, 9));
        QTest::keyClick(f.panel->_replaceEdit, Qt::Key_Return);
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("bar1 bar2 Foo3"));

        f.panel->_replaceAllButton->click();
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("bar1 bar2 bar3"));
        // The count is taken again after the edit, and "bar" matches nothing.
        QCOMPARE(f.panel->statusText(), QStringLiteral("No results"));
        f.editor.undo(); // replace all is one step
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("bar1 bar2 Foo3"));

        // A selection that is not a match is left alone; the next match is selected.
        f.editor.setTextCursor(f.editor.textCursor(0, 2));
        f.panel->replace();
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("bar1 bar2 Foo3"));
        QCOMPARE(f.selection(), std::pair(10, 14));
    }

    // The bar is the user's: in a read-only editor it searches and replaces nothing.
    void readOnly_findsButReplacesNothing()
    {
        Fixture f(QStringLiteral("foo bar foo"));
        f.editor.setReadOnly(true);
        // Counts announced edits, so that even a change that is taken back at once would be
        // noticed.
        QSignalSpy announced(f.editor.document(), &QTextDocumentEx::textEditChanged);
        f.panel->openSearch();
        f.panel->setSearchText(QStringLiteral("foo"));
        f.panel->setReplaceText(QStringLiteral("baz"));
        QCOMPARE(f.selection(), std::pair(0, 3));
        f.panel->_replaceButton->click();
        QCOMPARE(f.selection(), std::pair(8, 11)); // on to the next match
        // Return steps on from the second match and wraps to the first, which is why the status
        // ends at "1 of 2". Replace-all does not move the selection.
        QTest::keyClick(f.panel->_replaceEdit, Qt::Key_Return);
        f.panel->_replaceAllButton->click();
        f.panel->replaceAll();
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("foo bar foo"));
        QCOMPARE(announced.count(), 0);
        QVERIFY(!f.editor.document()->isUndoAvailable());
        QCOMPARE(f.panel->statusText(), QStringLiteral("1 of 2"));
    }

    // A host's slot on the replacements' announcements deletes the bar and edits the
    // text (an auto-formatter): replace-all stops with its error, which nothing shows.
    void replaceAll_barDeletedByTheHostsSlot_data()
    {
        QTest::addColumn<bool>("editFirst");
        QTest::addColumn<QString>("after");

        QTest::newRow("deletes the bar, then edits") << false << "#bar foo foo";
        QTest::newRow("edits, then deletes the bar") << true << "#bar foo foo";
    }

    void replaceAll_barDeletedByTheHostsSlot()
    {
        QFETCH(bool, editFirst);
        QFETCH(QString, after);
        Fixture f(QStringLiteral("foo foo foo"));
        f.panel->openSearch();
        f.panel->setSearchText(QStringLiteral("foo"));
        f.panel->setReplaceText(QStringLiteral("bar"));
        // Turns null when the bar is deleted, so the second delete in the slot does nothing where
        // the first has already run.
        QPointer<FindReplacePanel> bar(f.panel);
        QTextDocumentEx *document = f.editor.document();
        int calls = 0;
        connect(document, &QTextDocumentEx::textEditChanged, this, [&] {
            // The guard keeps a further announcement from editing again. Such calls are still
            // counted, so the final count of 1 shows that neither the "#" nor a second replacement
            // was announced.
            if (calls++)
                return;
            if (!editFirst)
                delete bar;
            // A new cursor stands at the start of the document, so the "#" lands before the first
            // replacement. The other two "foo" stay because replace-all has stopped.
            QTextCursor(document).insertText(QStringLiteral("#"));
            delete bar;
        });
        QGadgetkey *replaceAll = f.panel->_replaceAllButton;
        // The button is a part of the bar and is deleted inside its own click, which has to return
        // all the same.
        QPointer<QGadgetkey> button(replaceAll);
        replaceAll->click();
        QVERIFY(!bar);
        QVERIFY(!button);
        QCOMPARE(f.editor.toPlainText(), after);
        QCOMPARE(calls, 1);
    }

    void badTemplate_isShownFromTheButtons()
    {
        Fixture f(QStringLiteral("ab ab"));
        f.panel->setRegex(true);
        f.panel->openSearch();
        f.panel->setSearchText(QStringLiteral("(a)b"));
        f.panel->setReplaceText(QStringLiteral("\\2"));
        // The expression has one group and the template asks for a second. Direct calls throw to
        // the caller, while the buttons catch the error and show it as the status. Either way the
        // text is unchanged.
        QVERIFY_THROWS_EXCEPTION(ValueError, f.panel->replaceAll());
        QVERIFY_THROWS_EXCEPTION(ValueError, f.panel->replace());
        f.panel->_replaceAllButton->click();
        QVERIFY(f.panel->statusText().contains(QStringLiteral("invalid group reference 2")));
        f.panel->_replaceButton->click();
        QVERIFY(f.panel->statusText().contains(QStringLiteral("invalid group reference 2")));
        QCOMPARE(f.editor.toPlainText(), QStringLiteral("ab ab"));
        // A bad expression finds nothing.
        f.panel->setSearchText(QStringLiteral("("));
        QCOMPARE(f.panel->statusText(), QStringLiteral("No results"));
        QCOMPARE(f.panel->findNext(), -1);
    }

    void openBar_endsAsFreshAfterAFontOrStyleChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sheet");
        // Each change runs with and without an application style sheet, six rows in all.
        for (const bool sheet : {false, true}) {
            for (const char *change : {"larger font", "smaller font", "roomier style"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(change),
                                                                      sheet ? "sheet rebuilt" : "no sheet")))
                    << QString::fromLatin1(change) << sheet;
        }
    }

    // An open bar takes the fonts and the style that come while it is shown: its
    // fields, buttons and status in the new font, its height the one a bar opened
    // afterwards has, and the text below it.
    void openBar_endsAsFreshAfterAFontOrStyleChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, sheet);
        ApplicationChange application(change, sheet);
        // The window owns the editor and the editor the bar, so each set goes when its window
        // leaves scope.
        const auto openIn = [](QWidget &window) {
            auto *editor = new QScrivane(nullptr, PLAIN_TEXT_FEATURES,
                                         {codeExtensionProvider<FindReplacePanel>()}, &window);
            // Placed, not laid out: a style's layout margins would resize the editor,
            // and a resize lays the panels out anyway.
            editor->setGeometry(0, 0, 600, 300);
            editor->setPlainText(QStringLiteral("foo bar\nfoo"));
            window.resize(600, 300);
            window.show();
            editor->extension<FindReplacePanel>()->openSearch();
            return editor;
        };
        QWidget liveWindow;
        QScrivane *live = openIn(liveWindow);
        QVERIFY(QTest::qWaitForWindowExposed(&liveWindow, testlimits::waitMs));

        // The first bar is open when the change comes. The second is opened after it and serves as
        // the model.
        application.apply();
        QWidget freshWindow;
        QScrivane *fresh = openIn(freshWindow);
        QVERIFY(QTest::qWaitForWindowExposed(&freshWindow, testlimits::waitMs));

        auto *livePanel = live->extension<FindReplacePanel>();
        auto *freshPanel = fresh->extension<FindReplacePanel>();
        // The new height may arrive only with later events, so this comparison waits for it. The
        // ones below compare once.
        QTRY_COMPARE_WITH_TIMEOUT(livePanel->height(), freshPanel->height(), testlimits::waitMs);
        QCOMPARE(live->viewportMargins(), fresh->viewportMargins());
        QCOMPARE(livePanel->height(), livePanel->sizeHint().height());
        const QList<QWidget *> liveParts = livePanel->findChildren<QWidget *>();
        const QList<QWidget *> freshParts = freshPanel->findChildren<QWidget *>();
        QCOMPARE(liveParts.size(), freshParts.size());
        // Both bars are built by the same code, so their children come in the same order and can
        // be compared by index. The class name in the message tells which part differs.
        for (qsizetype i = 0; i < liveParts.size(); ++i) {
            const QString part = QString::fromLatin1(liveParts.at(i)->metaObject()->className());
            QVERIFY2(liveParts.at(i)->font() == freshParts.at(i)->font(), qPrintable(part));
            QVERIFY2(liveParts.at(i)->size() == freshParts.at(i)->size(), qPrintable(part));
            QVERIFY2(liveParts.at(i)->minimumSize() == freshParts.at(i)->minimumSize(), qPrintable(part));
        }
    }
};

QTEST_MAIN(TestFindReplacePanel)
#include "tst_findreplacepanel.moc"
