#pragma once

// The visitor photo as it travels to the server, built in memory: a JPEG of the taken picture
// and the multipart form of "SetVisitorImage" around it. No file is written, so two tills or
// two saves never share one.

#include <QByteArray>
#include <QImage>

constexpr int VisitorPhotoWidth = 414;
constexpr int VisitorPhotoHeight = 532;
constexpr int VisitorPhotoJpegQuality = 90;

// A picture of 1 by 1 pixel, or none, means that no photo was taken.
bool VisitorPhotoTaken(const QImage &preview);

// The JPEG (quality 90) of the photo; empty when none was taken or it cannot be encoded.
QByteArray EncodeVisitorPhoto(const QImage &photo);

struct TVisitorImageForm {
    QByteArray ContentType;   // "multipart/form-data; boundary=..."
    QByteArray Body;
};

// One file part "formFile" ("formFile.jpg", image/jpeg) holding the JPEG. The boundary is
// chosen so that it does not occur in the picture.
TVisitorImageForm BuildVisitorImageForm(const QByteArray &jpeg);
