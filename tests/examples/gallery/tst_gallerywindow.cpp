// The gallery's window under the application style sheet: the Windows page, whose
// host sheet follows the theme, shows the chosen palette's colours on every button
// and on its results box, at start-up and after a live switch. The order in which Qt
// keeps its widgets changes from window to window: the start under the dark sheet,
// where that order mattered, builds a few.

#include "gallerywindow.h"

#include "testlimits.h"
#include "varnel/gui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using varnel::QTheme;

namespace {

// The colour the widget shows a few pixels inside its left edge, halfway down:
// background, clear of its border and text.
QColor backgroundShown(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(4 * ratio), int(widget->height() / 2 * ratio));
}

} // namespace

class TestGalleryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void windowsPageShowsTheChosenSheet_data();
    void windowsPageShowsTheChosenSheet();
};

void TestGalleryWindow::windowsPageShowsTheChosenSheet_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("switchedTo");
    QTest::addColumn<int>("windows");
    QTest::newRow("dark") << "dark" << QString() << 4;
    QTest::newRow("light") << "light" << QString() << 1;
    QTest::newRow("light, then dark") << "light"
                                      << "dark" << 1;
    QTest::newRow("dark, then light") << "dark"
                                      << "light" << 1;
}

void TestGalleryWindow::windowsPageShowsTheChosenSheet()
{
    QFETCH(QString, atStart);
    QFETCH(QString, switchedTo);
    QFETCH(int, windows);
    for (int window = 0; window < windows; ++window) {
        // As the gallery starts: the sheet is chosen before the window is shown.
        GalleryWindow gallery;
        gallery.setStyleSheetPalette(atStart);
        gallery.showPage(QStringLiteral("Windows"));
        gallery.resize(900, 640);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery, testlimits::waitMs));
        if (!switchedTo.isNull())
            gallery.setStyleSheetPalette(switchedTo);
        const QString palette = switchedTo.isNull() ? atStart : switchedTo;
        QCOMPARE(QTheme::instance()->isDark(), palette == QLatin1String("dark"));

        auto *page = gallery.findChild<QWidget *>(QStringLiteral("windows-page"));
        QVERIFY(page);
        QVERIFY(page->isVisible());
        // The page's sheet gives its buttons and its results box this background.
        const QColor expected(QTheme::instance()->palette().COLOR_BACKGROUND_2);
        QList<QWidget *> shown;
        for (QPushButton *button : page->findChildren<QPushButton *>())
            shown << button;
        shown << page->findChild<QLabel *>(QStringLiteral("results"));
        QVERIFY(shown.size() > 8);
        for (QWidget *widget : std::as_const(shown)) {
            QVERIFY(widget);
            const QString name = widget->objectName().isEmpty() ? static_cast<QPushButton *>(widget)->text()
                                                                : widget->objectName();
            QVERIFY2(backgroundShown(widget) == expected,
                     qPrintable(QStringLiteral("window %1: \"%2\" shows %3, not %4")
                                    .arg(window)
                                    .arg(name, backgroundShown(widget).name(), expected.name())));
        }
        cleanup();
    }
}

QTEST_MAIN(TestGalleryWindow)
#include "tst_gallerywindow.moc"
