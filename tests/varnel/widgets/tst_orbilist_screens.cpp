// The rounded menu shown at a place on one of two screens side by side while the
// pointer rests on the other, as a menu opened from the keyboard is.
#include "testlimits.h"
#include "twoscreens.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/orbilist.h"

#include <QCompleter>
#include <QCursor>
#include <QTest>
#include <QVBoxLayout>

using namespace varnel;

namespace {

class Edit : public QFieldrix
{
public:
    using QFieldrix::_completerMenu;
    using QFieldrix::QFieldrix;
};

// Where the menu's list stands on the screen.
QRect listRect(const QOrbilist *menu)
{
    const auto *list = menu->findChild<MenuActionListWidget *>();
    return QRect(list->mapToGlobal(QPoint(0, 0)), list->size());
}

} // namespace

class TestOrbilistScreens : public QObject
{
    Q_OBJECT

public:
    static void initMain() { twoscreens::configure(); }

private Q_SLOTS:
    void init()
    {
        _screens = twoscreens::sideBySide();
        if (!_screens)
            QSKIP("needs two screens side by side");
        // The pointer rests on the taller screen, on the left.
        if (_screens->right->geometry().height() >= _screens->left->geometry().height())
            QSKIP("needs the right screen to be the lower one");
        QCursor::setPos(_screens->left->geometry().center());
    }

    void menuOpensOnTheScreenOfItsPlace_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few rows") << 3;
        QTest::newRow("more rows than the screen holds") << 200;
    }

    // On the screen where it is placed, at its size limit for that screen: the
    // pointer's screen, the taller one, would leave its lower rows off this one.
    void menuOpensOnTheScreenOfItsPlace()
    {
        QFETCH(int, rows);
        QObject owner;
        QOrbilist menu;
        for (int row = 0; row < rows; ++row)
            menu.addAction(new varnel::QAction(QStringLiteral("row %1").arg(row), &owner));
        menu.setMaxVisibleItems(rows);
        const QRect area = _screens->right->availableGeometry();
        const QPoint pos = area.topLeft() + QPoint(100, 100);
        menu.show(pos);
        const QRect list = listRect(&menu);
        QVERIFY2(area.contains(list), qPrintable(QDebug::toString(list)));
        if (rows > 3)
            QVERIFY(list.height() <= area.height() - 100);
        else
            QCOMPARE(list.topLeft(), pos);
    }

    // The line edit's completions, typed with the pointer elsewhere, open right
    // under the edit.
    void lineEditCompletionsOpenUnderTheEdit()
    {
        QCompleter completer(QStringList {QStringLiteral("apple"), QStringLiteral("apricot")});
        QWidget window;
        auto *box = new QVBoxLayout(&window);
        auto *edit = new Edit;
        box->addWidget(edit);
        edit->setCompleter(&completer);
        window.move(_screens->right->availableGeometry().topLeft() + QPoint(200, 200));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, testlimits::waitMs));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ap"));
        QVERIFY(QTest::qWaitFor([edit] { return edit->_completerMenu->isVisible(); }, testlimits::waitMs));
        const QRect list = listRect(edit->_completerMenu);
        QVERIFY2(_screens->right->availableGeometry().contains(list), qPrintable(QDebug::toString(list)));
        QCOMPARE(list.topLeft(), edit->mapToGlobal(edit->rect().bottomLeft()));
    }

private:
    std::optional<twoscreens::Pair> _screens;
};

QTEST_MAIN(TestOrbilistScreens)
#include "tst_orbilist_screens.moc"
