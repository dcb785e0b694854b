#include "pages.h"

QList<GalleryPage> galleryPages()
{
    return {
        {QStringLiteral("Text document"), createTextDocumentPage},
        {QStringLiteral("Rounded menu"), createRoundedMenuPage},
    };
}
