#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

struct GalleryPage
{
    QString title;
    std::function<QWidget *()> create;
};

/// Every page of the gallery, in the order of its tabs.
QList<GalleryPage> galleryPages();

// One factory per page, each in its own source file.
QWidget *createTextDocumentPage();
QWidget *createFontsPage();
QWidget *createPerfHudsPage();
QWidget *createRoundedMenuPage();
QWidget *createButtonsPage();
QWidget *createOctavanePage();
QWidget *createDisplayPage();
QWidget *createFieldrixPage();
QWidget *createScrivanePage();
QWidget *createStyleSheetPage();
QWidget *createFolimarkPage();
QWidget *createWindowsPage();
QWidget *createHighlighterPage();
QWidget *createPariscopePage();
