#include "themeswitch.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/statetooltip.h"

#include <QSignalSpy>
#include <QTest>

using namespace varnel;

class TestStateToolTip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void closeButtonHidesThePanel()
    {
        QWidget window;
        auto *tip = new QStateToolTip(QStringLiteral("Indexing"), QStringLiteral("3 of 9"), &window);
        window.show();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->title(), QStringLiteral("Indexing"));
        tip->setContent(QStringLiteral("4 of 9"));
        QCOMPARE(tip->content(), QStringLiteral("4 of 9"));

        QSignalSpy closed(tip, &QStateToolTip::closed);
        QTest::mouseClick(tip->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!tip->isVisible());
        QCOMPARE(tip->closeButton()->metaObject()->className(), "varnel::CloseButton");
    }

    void drawsItsOwnPanelWithoutAStyleSheet_data()
    {
        QTest::addColumn<bool>("darkTheme");
        QTest::addRow("theme light") << false;
        QTest::addRow("theme dark") << true;
    }

    // Without a sheet the panel is drawn in the colours of the palette whose window
    // text the labels take, whatever the theme: a dark theme on a light palette must
    // not put the labels' dark text on a dark panel.
    void drawsItsOwnPanelWithoutAStyleSheet()
    {
        QFETCH(bool, darkTheme);
        QTheme::instance()->setDark(darkTheme);
        QStateToolTip tip(QStringLiteral("Title"), QStringLiteral("Text"));
        QPalette palette = tip.palette();
        palette.setColor(QPalette::Window, QColor(0x30, 0x60, 0x90));
        palette.setColor(QPalette::Mid, QColor(0x90, 0x30, 0x60));
        tip.setPalette(palette);
        tip.resize(tip.sizeHint());
        const QImage image = tip.grab().toImage();
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2), QColor(0x30, 0x60, 0x90));
        QCOMPARE(image.pixelColor(image.width() / 2, 0), QColor(0x90, 0x30, 0x60));
    }

    void themeSwitchWhileShown_data() { addThemeSwitchRows(); }

    // A theme switch while the panel is shown ends as a panel made under the new
    // theme, on screen too.
    void themeSwitchWhileShown()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const auto show = [](QWidget &window) {
            auto *tip = new QStateToolTip(QStringLiteral("Indexing"), QStringLiteral("3 of 9"), &window);
            tip->move(10, 10);
            tip->resize(tip->sizeHint());
            window.resize(tip->width() + 20, tip->height() + 20);
            window.show();
            return QTest::qWaitForWindowExposed(&window, testlimits::waitMs) ? tip : nullptr;
        };

        runThemeSteps(before);
        QWidget window;
        QStateToolTip *tip = show(window);
        QVERIFY(tip);
        runThemeSteps(after);
        QVERIFY(showsWhatItPaints(&window));

        QWidget freshWindow;
        QStateToolTip *fresh = show(freshWindow);
        QVERIFY(fresh);
        QCOMPARE(fresh->size(), tip->size());
        QCOMPARE(tip->grab().toImage(), fresh->grab().toImage());
    }
};

QTEST_MAIN(TestStateToolTip)
#include "tst_statetooltip.moc"
