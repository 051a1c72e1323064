#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

class FakeServer;

// "UpdateVisitor" (creates or updates a visitor, answers its id), "SetVisitorImage" (the
// visitor's photo as a multipart form) and "AddressLookUp" (street and city of a postal code).
void registerVisitorEditResources(FakeServer &server);

// The picture size a JPEG declares in its frame header; an empty size when it is no JPEG.
QSize jpegSize(const QByteArray &jpeg);

// One part of a multipart form.
struct FakeFormPart
{
    QByteArray name;          // of Content-Disposition
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};
// The parts of a "multipart/form-data" body; false when the body does not keep the form's
// rules (boundary missing, a part without headers, no closing boundary).
bool parseMultipartForm(const QByteArray &contentType, const QByteArray &body, QList<FakeFormPart> *parts);
