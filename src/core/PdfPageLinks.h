#pragma once

#include "core/PdfLinkPolicy.h"

#include <QList>

class QPdfDocument;

// The links of one page of a loaded document (0-based page), as the PDF engine finds them:
// link annotations and the web addresses written in the page's text.
QList<TPdfPageLink> PdfPageLinks(QPdfDocument *document, int page);
