#pragma once
// Rendered frames as picture files: the four types, saving one picture, and the frames of a
// series exported into a folder.
#include <QString>
#include <QStringList>
#include <optional>

class CDicomSeries;
class QImage;
struct AnnotationLayerChoice;

enum class PictureType { Jpeg, Tiff, Png, Bmp };

// The type a chosen path asks for: the text from its last '.' on, ignoring case: .tif/.tiff,
// .jpg/.jpeg/.jpe, .bmp, .png; nothing for any other.
std::optional<PictureType> PictureTypeFromPath(const QString& path);
// ".jpg", ".tif", ".png", ".bmp".
QString PictureExtension(PictureType type);

// Saves the picture (JPEG at quality 100) through a temporary file renamed over the path, so a
// failure leaves an existing file as it was; false when it could not be written.
bool SavePicture(const QImage& picture, const QString& path, PictureType type);

// Every frame of the series, in display order, rendered with the layers into folder (ending in
// '/') as base + extension, or base + "_%04d" + extension with the frame's number in its file
// counted from 1 when the file holds two frames or more. The paths that could not be written.
QStringList ExportFramesToPictures(CDicomSeries& series, const QString& folder, PictureType type,
                                   const AnnotationLayerChoice& layers);
