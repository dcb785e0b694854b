/*
 * Checks that the scroll bar's handle and groove paint the colour held in their property, and that
 * this colour follows the theme. A bool column picks the part, and with it the property name and
 * the palette entry, so one test body serves both. The first test reads the colour a new part
 * starts with, then sets another and samples pixels. The second takes a shown part through theme
 * steps and compares it with a part made afterwards.
 */
#include "themeswitch.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/scrollbarparts.h"

#include <QTest>

#include <memory>

using namespace varnel;

class TestScrollBarParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row. The application sheet and the theme belong to the whole process,
    // so without this reset one row's switch would decide the colours of the next.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void partsPaintTheirColour_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::newRow("handle") << true;
        QTest::newRow("groove") << false;
    }

    void partsPaintTheirColour()
    {
        QFETCH(bool, handle);
        std::unique_ptr<QWidget> part;
        const QThemePalette palette = QTheme::instance()->palette();
        if (handle)
            part = std::make_unique<QScrollBarHandle>();
        else
            part = std::make_unique<QScrollBarGroove>();
        const char *property = handle ? "handleColor" : "grooveColor";
        QCOMPARE(part->property(property).value<QColor>(),
                 QColor::fromString(handle ? palette.COLOR_BACKGROUND_4 : palette.COLOR_BACKGROUND_2));

        // QObject::setProperty() returns true only for a declared property, so a misspelt name
        // fails here rather than adding a dynamic property that paints nothing.
        QVERIFY(part->setProperty(property, QColor(0xaa, 0x22, 0x11)));
        part->resize(8, 40);
        const QImage image = part->grab().toImage();
        QCOMPARE(image.pixelColor(4, 20), QColor(0xaa, 0x22, 0x11));
        // Rounded across the short side: the corner stays clear.
        QVERIFY(image.pixelColor(0, 0) != QColor(0xaa, 0x22, 0x11));
    }

    // The parts' colours come from the theme: a switch while they are shown ends as
    // parts made under the new theme, unless the sheet in force or the host has set
    // the colour.
    void themeSwitchWhileShown_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QColor>("expected");
        for (const bool handle : {true, false}) {
            // A pointer to member, so the same cases can read their expected colour from whichever
            // palette applies: entry 4 for the handle, entry 2 for the groove.
            const auto entry = handle ? &Palette::COLOR_BACKGROUND_4 : &Palette::COLOR_BACKGROUND_2;
            for (const ThemedColourCase &c : themedColourCases(entry)) {
                QTest::addRow("%s, %s", handle ? "handle" : "groove", c.name)
                    << handle << c.before << c.after << c.expected;
            }
        }
    }

    void themeSwitchWhileShown()
    {
        QFETCH(bool, handle);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QColor, expected);
        const char *property = handle ? "handleColor" : "grooveColor";
        // Hands back null when the window is not exposed in time, since QVERIFY cannot return from
        // a lambda that yields a value; the callers verify the pointer instead.
        const auto show = [handle](QWidget &host) -> QWidget * {
            QWidget *part = handle ? static_cast<QWidget *>(new QScrollBarHandle(&host))
                                   : static_cast<QWidget *>(new QScrollBarGroove(&host));
            part->setGeometry(4, 4, 10, 60);
            host.resize(20, 70);
            host.show();
            return QTest::qWaitForWindowExposed(&host, testlimits::waitMs) ? part : nullptr;
        };

        runThemeSteps(before);
        QWidget host;
        QWidget *part = show(host);
        QVERIFY(part);
        runThemeSteps(after, [&](const QString &) { part->setProperty(property, QColor(Qt::red)); });
        QVERIFY(showsWhatItPaints(&host));

        QWidget freshHost;
        QWidget *fresh = show(freshHost);
        QVERIFY(fresh);
        // A colour set on the first part does not reach a new one, so the host's red is set again
        // by hand before the two are compared.
        if (after.contains(QStringLiteral("host")))
            fresh->setProperty(property, QColor(Qt::red));
        // Both parts are held against the expected colour as well as each other, so two parts that
        // are wrong in the same way do not pass.
        QCOMPARE(part->property(property).value<QColor>(), expected);
        QCOMPARE(fresh->property(property).value<QColor>(), expected);
        QCOMPARE(part->grab().toImage(), fresh->grab().toImage());
    }
};

QTEST_MAIN(TestScrollBarParts)
#include "tst_scrollbarparts.moc"
