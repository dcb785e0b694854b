/*
 * Checks that a pop-up pane builds its content once, with its window flags already in place, and
 * that it paints a rounded panel in the colours of the current theme. Pane counts its
 * setupContent() calls and notes the flags it saw, which tells the two ways of making one apart:
 * create() sets the pane up before it is shown, plain construction leaves that to the first show.
 * render() paints a pane into a transparent image, so single pixels can be compared with the
 * palette. Theme and style sheet belong to the whole application, so cleanup() puts both back.
 */
#include "themeswitch.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/bubblepane.h"
#include "varnel/widgets/layout.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace varnel;

namespace {

class Pane : public QBubblepane
{
public:
    explicit Pane(QWidget *parent = nullptr)
        : QBubblepane(parent)
    { }

    int setups = 0;
    bool flagsSetFirst = false;

protected:
    void setupContent() override
    {
        ++setups;
        // Sampled while the content is being built. The flags are compared for equality, so an
        // extra flag fails as well as a missing one.
        flagsSetFirst = windowFlags() == (Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
            && testAttribute(Qt::WA_TranslucentBackground) && testAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("content"), this));
    }
};

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so what the pane doesn't paint stays as
    // transparent as the fill.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestBubblepane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setupRunsOnceAfterFlags();
    void paintsRoundedPanelInThemeColours();
    void directConstructionStillSetsUp();
    void closeDeletes();
    void themeSwitchWhileShown_data();
    void themeSwitchWhileShown();
    void cleanup();
};

void TestBubblepane::cleanup()
{
    qApp->setStyleSheet(QString());
    QTheme::instance()->setDark(false);
}

void TestBubblepane::setupRunsOnceAfterFlags()
{
    Pane *pane = QBubblepane::create<Pane>();
    QCOMPARE(pane->setups, 1);
    QVERIFY(pane->flagsSetFirst);
    QVERIFY(pane->isHidden());
    QVERIFY(pane->findChild<QLabel *>());
    delete pane;
}

void TestBubblepane::directConstructionStillSetsUp()
{
    auto *pane = new Pane;
    // A virtual call in the base constructor wouldn't reach the override in Pane, so setup waits
    // for the first show; the second show below must not repeat it.
    QCOMPARE(pane->setups, 0);
    pane->show();
    QCOMPARE(pane->setups, 1);
    QVERIFY(pane->findChild<QLabel *>());
    pane->hide();
    pane->show();
    QCOMPARE(pane->setups, 1);
    delete pane;
}

void TestBubblepane::paintsRoundedPanelInThemeColours()
{
    QTheme::instance()->setDark(false);
    QBubblepane *pane = QBubblepane::create();
    pane->resize(120, 80);
    QImage image = render(pane);
    const QThemePalette light = QTheme::instance()->palette();
    QCOMPARE(image.pixelColor(60, 40), QColor::fromString(light.COLOR_BACKGROUND_1));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // rounded corner: transparent
    // The border runs just inside the rectangle, in COLOR_BACKGROUND_6.
    const QColor border = image.pixelColor(60, 0);
    QVERIFY(qAbs(border.red() - QColor::fromString(light.COLOR_BACKGROUND_6).red()) < 40);
    QVERIFY(border.alpha() > 100);
    QCOMPARE(image.pixelColor(Q_BORDER_WINDOW_RADIUS + 2, 1), image.pixelColor(60, 1));

    // The next paint after a theme change takes the new palette.
    QTheme::instance()->setDark(true);
    image = render(pane);
    QCOMPARE(image.pixelColor(60, 40), QColor::fromString(QTheme::instance()->palette().COLOR_BACKGROUND_1));
    QTheme::instance()->setDark(false);
    delete pane;
}

void TestBubblepane::closeDeletes()
{
    QPointer<QBubblepane> pane = QBubblepane::create();
    pane->resize(50, 50);
    pane->show();
    pane->close();
    // Deletion on close is only posted as an event. Sending it here carries it out without an
    // event loop, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pane);
}

void TestBubblepane::themeSwitchWhileShown_data()
{
    addThemeSwitchRows();
}

// A theme switch while the pane is open ends as a pane opened under the new theme,
// on screen too.
void TestBubblepane::themeSwitchWhileShown()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const auto open = [] {
        Pane *pane = QBubblepane::create<Pane>();
        pane->resize(120, 80);
        pane->show();
        return QTest::qWaitForWindowExposed(pane, testlimits::waitMs) ? pane : nullptr;
    };

    runThemeSteps(before);
    const std::unique_ptr<Pane> pane(open());
    QVERIFY(pane);
    runThemeSteps(after);
    QVERIFY(showsWhatItPaints(pane.get()));
    const QImage image = pane->grab().toImage();
    // Hidden, not closed: a close would delete the pane through WA_DeleteOnClose while the
    // unique_ptr still owns it.
    pane->hide();

    const std::unique_ptr<Pane> fresh(open());
    QVERIFY(fresh);
    QCOMPARE(image, fresh->grab().toImage());
}

QTEST_MAIN(TestBubblepane)
#include "tst_bubblepane.moc"
