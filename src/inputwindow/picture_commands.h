#pragma once
// What the picture menu of the input window and the picture window share:
// the picture box behind a design control, whether it may take a picture, and
// storing a picture into it.
#include <QByteArray>
#include <QString>

class TControl;
class TDBImageExView;
class TField;
class TFormInput;

bool IsPictureBox(const TControl* c);  // TDBImage or TDBImageEx
bool IsPictureBoxEx(const TControl* c);  // TDBImageEx
// The run-time view of a picture box of the window, nullptr when it has none.
TDBImageExView* PictureBoxView(const TFormInput& window, const TControl* c);
// The box is read-only, or its data set's lock type is.
bool PictureBoxReadOnly(const TControl* c);
// The box's bound field, nullptr when it has none.
TField* PictureBoxField(const TControl* c);
// Puts the box's data source into edit unless it is editing or inserting;
// throws EDatabaseError when the record cannot be changed.
void EditPictureBox(const TControl* c);
// The box's picture becomes the picture file (its class chosen by content;
// an empty class or bytes clear it). The record is put into edit first; the
// picture reaches the field with the record. Throws when that cannot be done,
// leaving the stored picture.
void StorePictureBox(const TFormInput& window, const TControl* c, const QString& className, const QByteArray& fileBytes);

// The picture open or save dialog; the chosen path, empty when cancelled.
QString AskPictureFile(bool save);
// Says that there is no picture to save.
void SayNoPictureToSave();
