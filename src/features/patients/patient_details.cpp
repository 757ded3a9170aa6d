/*
 * Builds the details form of one patient over a record it edits in place. Data runs both ways:
 * each box writes its change straight into the patient, and redraw() brings the boxes back in line
 * with it. To keep the two from chasing each other, redraw() writes only what differs and blocks
 * the box's signals while it does. Text boxes are listed with the member they show, so one loop
 * refreshes them. Photos load and copy asynchronously, and the form changes when the result
 * arrives.
 */
#include "features/patients/patient_details.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "common_widgets/button_styles.h"
#include "common_widgets/call_icon_button.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/image_picker.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "features/patients/patients.h"
#include "services/localization/localization.h"
#include "services/photos/photo_files.h"
#include "utils/clock.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kGap = 10;
constexpr int kMultiLineHeight = 72;
const QString kPatientsFolder = QStringLiteral("patients");

// A form field: the key's text and ":" above the control.
QWidget* labelled(const QString& key, QWidget* control, QWidget* parent) {
    auto* field = new QWidget(parent);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new QLabel(txt(key) + QLatin1Char(':'), field));
    // The controls may come in without a parent; from here on the field owns them.
    control->setParent(field);
    column->addWidget(control);
    return field;
}

QString placeholderOf(const QString& key) { return txt(key) + QStringLiteral("..."); }

// The year a birth-year box's text stands for, none when it stands for no
// year: text that is not a whole number, or a number no living patient was
// born in. The box takes each keystroke, so the first digits of a year
// ("1", "19") are not years either and must not replace the one held.
std::optional<int> birthYearOf(const QString& text) {
    // toInt() answers 0 for text that is no number, so the flag tells a failure from a number.
    bool whole = false;
    const int year = text.toInt(&whole);
    const int now = clock::now().date().year();
    // Both ends count as years. During 2025, "2025" is taken while "2026" and "19" give none.
    if (!whole || year > now || year < now - PatientDetails::kOldestAge) return std::nullopt;
    return year;
}

TagInputItems tagItems(const QStringList& tags) {
    TagInputItems items;
    items.reserve(tags.size());
    // The tag serves as both halves of the item, so what is shown is also what is stored.
    for (const QString& tag : tags) items.push_back({tag, tag});
    return items;
}

void setIfDifferent(QLineEdit* edit, const QString& text) {
    // Setting equal text again would still move the cursor to the end and lose the undo history,
    // which matters when a redraw comes while someone is typing.
    if (edit->text() == text) return;
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

void setIfDifferent(QPlainTextEdit* edit, const QString& text) {
    if (edit->toPlainText() == text) return;
    // Needed here above all: setPlainText() raises textChanged, which is connected to write the
    // box back into the patient.
    const QSignalBlocker quiet(edit);
    edit->setPlainText(text);
}

}  // namespace

// The round profile picture: the stored photo cut to a circle, or a person
// icon while there is none (or its file is missing).
class PatientDetails::Avatar : public QWidget {
public:
    explicit Avatar(QWidget* parent) : QWidget(parent) { setFixedSize(kAvatarSize, kAvatarSize); }
    // Lets go of the picture through release(), so that it is evicted with the widget as well.
    ~Avatar() override { release(); }

    // Swaps the picture in two steps: the old one is dropped at once, so the icon shows in
    // between, and the new one is set when its load ends. The names are stored before the load
    // starts, because the answer is checked against them.
    void showPhoto(const QString& rowId, const QString& name) {
        // redraw() calls this after many small edits; without the early return each of them would
        // drop the photo and load it again.
        if (name == _name && rowId == _rowId) return;
        release();
        _rowId = rowId;
        _name = name;
        update();
        // Without a name there is nothing to load. The old picture is already released, so the
        // pending repaint draws the icon.
        if (name.isEmpty()) return;
        getImage(rowId, name, false, kPatientsFolder)
            .then(this, [this, name](const std::optional<ImageSource>& image) {
                // A later photo may have been chosen meanwhile.
                if (name != _name) return;
                // A load that finds no image leaves an empty source, and painting falls back to
                // the icon.
                _picture = image.value_or(ImageSource());
                update();
            })
            .catchError([](std::exception_ptr) {});
    }
    // Gives the name only once its picture is really there; while it loads, or after it failed,
    // the answer is empty although _name is set.
    QString shownPhoto() const {
        return !_picture.isNull() && !_picture.image().isNull() ? _name : QString();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one-pixel outline lies inside the widget and
        // is not cut at its edge.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Theme::colors().neutral;
        fill.setAlphaF(0.12f);
        QColor border = Theme::colors().neutral;
        border.setAlphaF(0.35f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawEllipse(circle);
        const QImage image = _picture.isNull() ? QImage() : _picture.image();
        if (!image.isNull()) {
            // Fitted to cover the circle.
            const QSizeF scaled = QSizeF(image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
            // Centres the enlarged image on the circle, so equal parts fall outside. For a circle
            // 99 across, a photo of 400 by 200 is drawn at 198 by 99 and loses 49.5 on the left
            // and on the right.
            const QRectF target(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height());
            QPainterPath clip;
            clip.addEllipse(circle);
            // Set only after the disc and its outline are drawn, as it limits what is painted from
            // here on.
            p.setClipPath(clip);
            p.drawImage(target, image);
            return;
        }
        // Whole-number arithmetic from left to right: 160 / 3 gives 53 pixels. Written as 40 * (4
        // / 3) it would give 40.
        const int icon = 40 * 4 / 3;  // 40 points
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                     Icons::pixmap(QStringLiteral("contact"), icon, Theme::colors().icon, devicePixelRatioF()));
    }

private:
    void release() {
        // evict() needs the old source, so it comes before the member is emptied; an empty source
        // has nothing to evict.
        if (!_picture.isNull()) _picture.evict();
        _picture = ImageSource();
    }

    QString _rowId;
    QString _name;
    ImageSource _picture;
};

// The patient is held by reference and must outlive the form. The widgets are made first and stay
// mostly empty; the redraw() at the end fills them, so it must come after the last one is built.
// `markModified` may be empty, and is called after a photo change, not by the boxes.
PatientDetails::PatientDetails(Patient& patient, std::function<void()> markModified, QWidget* parent)
    : QWidget(parent), _patient(patient), _markModified(std::move(markModified)) {
    setObjectName(QStringLiteral("patientDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(buildPhotoRow());
    column->addSpacing(kGap);
    column->addSpacing(20);
    column->addSpacing(kGap);

    // The name belongs to the base class and is set through setTitle(), so there is no member to
    // pass. With null, addLine() connects nothing and the next line does it.
    _name = addLine(column, QStringLiteral("name"), QStringLiteral("fieldPatientName"), nullptr);
    connect(_name, &QLineEdit::textEdited, this, [this](const QString& text) { _patient.setTitle(text); });

    // Birth year, gender and age side by side.
    auto* birthRow = new QHBoxLayout;
    birthRow->setSpacing(kGap);
    _birth = new QLineEdit;
    _birth->setObjectName(QStringLiteral("fieldPatientAge"));
    _birth->setPlaceholderText(placeholderOf(QStringLiteral("birthYear")));
    _birthMessage = new QLabel;
    _birthMessage->setObjectName(QStringLiteral("birthYearOutOfRange"));
    _birthMessage->setWordWrap(true);
    {
        const int now = clock::now().date().year();
        // The message names the same bounds birthYearOf() accepts, worked out once when the form
        // is built.
        _birthMessage->setText(txt(QStringLiteral("birthYearOutOfRange")) + QLatin1Char(' ') +
                               QString::number(now - kOldestAge) + QStringLiteral(" \u2013 ") + QString::number(now));
        QPalette palette = _birthMessage->palette();
        palette.setColor(QPalette::WindowText, Theme::messageRed());
        _birthMessage->setPalette(palette);
    }
    _birthMessage->hide();
    // textEdited comes from the user's typing and not from setText(), so redraw() does not end up
    // in here.
    connect(_birth, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<int> year = birthYearOf(text);
        if (year) {
            _patient.birth = *year;
            // Refreshes the age alone. A full redraw() would also rewrite this box with the plain
            // number while it is being typed in.
            refreshAge();
        }
        // The first digits of a year are no year yet; four digits or a
        // letter that are none will not become one.
        const bool digitsOnly =
            !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        // While "1990" is typed, "1", "19" and "199" change nothing and stay silent, and the
        // fourth digit stores the year. "19a" brings the message at once, and "3000" does at its
        // fourth digit. An empty box shows no message.
        _birthMessage->setVisible(!text.isEmpty() && !year && (!digitsOnly || text.size() >= 4));
    });
    // The year held is never kept out of sight: leaving the box on a text
    // that is no year puts it back, and the message says why.
    connect(_birth, &QLineEdit::editingFinished, this, [this] {
        // A valid text was already stored while typing, so there is nothing to do for it.
        if (birthYearOf(_birth->text())) return;
        _birth->setText(QString::number(_patient.birth));
        // setText() raises no textEdited, so the message stays beside the restored year until the
        // next keystroke.
        _birthMessage->show();
    });
    QWidget* birthField = labelled(QStringLiteral("birthYear"), _birth, this);
    birthField->layout()->addWidget(_birthMessage);
    // Aligned to the top like its two neighbours, so the row does not shift them down when the
    // message opens under this box.
    birthRow->addWidget(birthField, 1, Qt::AlignTop);
    _gender = new QComboBox;
    _gender->setObjectName(QStringLiteral("fieldPatientGender"));
    guardWheel(_gender);
    // The number stored in the patient travels as the item's data, so it does not depend on the
    // order of the list: the first entry stands for 1 and the second for 0.
    _gender->addItem(QStringLiteral("\u2642\uFE0F ") + txt(QStringLiteral("male")), 1);
    _gender->addItem(QStringLiteral("\u2640\uFE0F ") + txt(QStringLiteral("female")), 0);
    // Connected after the items are added. The first addItem() selects index 0 by itself, and a
    // handler already in place would store 1 in the patient whatever its gender.
    connect(_gender, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means no choice. Its data would convert to 0 and be stored as female.
        if (index < 0) return;
        _patient.gender = _gender->itemData(index).toInt();
        // The gender decides whether the pregnancy box can be changed, so the rest of the form has
        // to follow.
        redraw();
    });
    birthRow->addWidget(labelled(QStringLiteral("gender"), _gender, this), 1, Qt::AlignTop);
    _age = new QLabel;
    _age->setObjectName(QStringLiteral("patientAge"));
    // As tall as the year box beside it, so the age lines up with the text there.
    _age->setMinimumHeight(_birth->sizeHint().height());
    birthRow->addWidget(labelled(QStringLiteral("age"), _age, this), 1, Qt::AlignTop);
    column->addLayout(birthRow);
    column->addSpacing(kGap);

    // Phone, with its call button in front, and e-mail side by side.
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(kGap);
    auto* phoneBox = new QWidget;
    _phoneRow = new QHBoxLayout(phoneBox);
    _phoneRow->setContentsMargins(0, 0, 0, 0);
    _phoneRow->setSpacing(4);
    _phone = new QLineEdit(phoneBox);
    _phone->setObjectName(QStringLiteral("fieldPatientPhone"));
    _phone->setPlaceholderText(placeholderOf(QStringLiteral("phone")));
    _phoneRow->addWidget(_phone, 1);
    // Listed by hand because this box does not go through addLine(); without the entry redraw()
    // would never fill it. The e-mail box below does the same.
    _lineFields.push_back({_phone, &Patient::phone});
    connect(_phone, &QLineEdit::textEdited, this, [this](const QString& text) {
        _patient.phone = text;
        // The call button is made for one number, so each edit of the number may need a new one.
        refreshCallButton();
    });
    contactRow->addWidget(labelled(QStringLiteral("phone"), phoneBox, this), 1);
    _email = new QLineEdit;
    _email->setObjectName(QStringLiteral("fieldPatientEmail"));
    _email->setPlaceholderText(placeholderOf(QStringLiteral("email")));
    _lineFields.push_back({_email, &Patient::email});
    connect(_email, &QLineEdit::textEdited, this, [this](const QString& text) { _patient.email = text; });
    contactRow->addWidget(labelled(QStringLiteral("email"), _email, this), 1);
    column->addLayout(contactRow);
    column->addSpacing(kGap);

    _address = addLine(column, QStringLiteral("address"), QStringLiteral("fieldPatientAddress"), &Patient::address);
    _notes = addText(column, QStringLiteral("notes"), QStringLiteral("fieldPatientNotes"), &Patient::notes);

    TagInputWidget::Parameters tags;
    // The tags known across the patients, read once when the form is built.
    tags.suggestions = tagItems(patients().allTags());
    // The tags get their start value here and are not touched by redraw(). Code that changes the
    // patient's tags elsewhere has to update this widget itself.
    tags.initialTags = tagItems(_patient.tags);
    tags.strict = false;
    tags.limit = 9999;
    tags.placeholder = txt(QStringLiteral("patientTags"));
    // Receives the whole list at each change and replaces the patient's tags with it, so adding,
    // removing and reordering need no separate handling.
    tags.onChanged = [this](const TagInputItems& chips) {
        QStringList values;
        values.reserve(chips.size());
        for (const TagInputItem& chip : chips) values << chip.value;
        _patient.tags = values;
    };
    _tags = new TagInputWidget(std::move(tags));
    _tags->setObjectName(QStringLiteral("fieldPatientTags"));
    column->addWidget(labelled(QStringLiteral("patientTags"), _tags, this));
    column->addSpacing(kGap);
    column->addSpacing(15);
    column->addSpacing(kGap);

    // For a secretary the medical part is never made, which is why redraw() checks _medical before
    // it touches the boxes inside.
    if (currentUserInfo().currentUserRole() != QLatin1String("secretary")) buildMedicalOverview(column);

    redraw();
}

// Makes the picture and its two buttons without any state; redraw() sets the photo and hides the
// remove button while there is none.
QWidget* PatientDetails::buildPhotoRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kGap);
    _avatar = new Avatar(row);
    _avatar->setObjectName(QStringLiteral("patientAvatar"));
    line->addWidget(_avatar);
    _upload = new QPushButton(Icons::icon(QStringLiteral("add")), txt(QStringLiteral("uploadPhoto")), row);
    _upload->setObjectName(QStringLiteral("uploadPhoto"));
    connect(_upload, &QPushButton::clicked, this, &PatientDetails::uploadPhoto);
    line->addWidget(_upload);
    _remove = new QPushButton(Icons::icon(QStringLiteral("delete")), txt(QStringLiteral("removePhoto")), row);
    _remove->setObjectName(QStringLiteral("removePhoto"));
    connect(_remove, &QPushButton::clicked, this, &PatientDetails::removePhoto);
    line->addWidget(_remove);
    line->addStretch(1);
    return row;
}

// Builds the medical part under a widget of its own. Three small makers create a box, connect it
// to the patient member it is given and, for text, list it for redraw(). A new text field
// therefore needs one call here and no change in redraw(), while a new check box needs its own
// line there.
void PatientDetails::buildMedicalOverview(QVBoxLayout* column) {
    _medical = new QWidget(this);
    auto* medical = new QVBoxLayout(_medical);
    medical->setContentsMargins(0, 0, 0, 0);
    medical->setSpacing(0);

    auto* heading = new QLabel(txt(QStringLiteral("medicalOverview")), _medical);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(16);
    heading->setFont(bold);
    medical->addWidget(heading);
    medical->addSpacing(kGap);
    medical->addSpacing(5);
    medical->addSpacing(kGap);

    auto multiLine = [this](const QString& key, QString Patient::*field) {
        auto* edit = new QPlainTextEdit;
        edit->setPlaceholderText(placeholderOf(key));
        edit->setFixedHeight(kMultiLineHeight);
        _medicalTexts << edit;
        _textFields.push_back({edit, field});
        // QPlainTextEdit has no signal for typing alone, so this also fires when the program sets
        // the text; setIfDifferent() blocks it during a redraw.
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, edit, field] { _patient.*field = edit->toPlainText(); });
        // The box was made without a parent and gets one here.
        return labelled(key, edit, _medical);
    };
    auto oneLine = [this](const QString& key, QString Patient::*field, const QString& placeholder) {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(placeholder);
        _medicalLines << edit;
        _lineFields.push_back({edit, field});
        // Takes the text from the signal, so unlike the handler above it does not need the box
        // itself.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { _patient.*field = text; });
        return labelled(key, edit, _medical);
    };
    auto pair = [&medical](QWidget* first, QWidget* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kGap);
        // Equal stretch gives the two fields the same share of the width.
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        medical->addLayout(row);
        medical->addSpacing(kGap);
    };

    medical->addWidget(multiLine(QStringLiteral("medicalHistory"), &Patient::medicalHistory));
    medical->addSpacing(kGap);
    medical->addWidget(multiLine(QStringLiteral("medicalAlerts"), &Patient::medicalAlerts));
    medical->addSpacing(kGap);
    // Made one after the other, so the lists keep the order on screen.
    QWidget* allergies = multiLine(QStringLiteral("allergies"), &Patient::allergies);
    QWidget* medications = multiLine(QStringLiteral("medications"), &Patient::medications);
    pair(allergies, medications);
    QWidget* pressure = oneLine(QStringLiteral("bloodPressure"), &Patient::bloodPressure, QStringLiteral("120/80"));
    QWidget* emergency = oneLine(QStringLiteral("emergencyContact"), &Patient::emergencyContact,
                                 placeholderOf(QStringLiteral("emergencyContact")));
    pair(pressure, emergency);

    auto* flags = new QWidget(_medical);
    auto* flow = new FlowLayout(flags, kGap, kGap);
    auto flag = [this, flags, flow](const QString& key, bool Patient::*field) {
        auto* box = new QCheckBox(txt(key), flags);
        flow->addWidget(box);
        // toggled also fires when the program sets the box. redraw() blocks the signal while it
        // does so; otherwise it would call itself again through this handler.
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            _patient.*field = on;
            redraw();
        });
        return box;
    };
    _antibiotic = flag(QStringLiteral("requiresAntibiotic"), &Patient::requiresAntibiotic);
    _smoker = flag(QStringLiteral("smoker"), &Patient::smoker);
    _pregnant = flag(QStringLiteral("pregnant"), &Patient::pregnant);
    medical->addWidget(flags);
    medical->addSpacing(kGap);

    column->addWidget(_medical);
}

// Adds a one-line box and returns it. With a member given, the box is connected to it and listed
// for redraw(); with null, the caller has to do both.
QLineEdit* PatientDetails::addLine(QVBoxLayout* column, const QString& key, const QString& objectName,
                                   QString Patient::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholderOf(key));
    if (field) {
        _lineFields.push_back({edit, field});
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { _patient.*field = text; });
    }
    column->addWidget(labelled(key, edit, this));
    column->addSpacing(kGap);
    return edit;
}

QPlainTextEdit* PatientDetails::addText(QVBoxLayout* column, const QString& key, const QString& objectName,
                                        QString Patient::*field) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholderOf(key));
    edit->setFixedHeight(kMultiLineHeight);
    // A member is required here, unlike in addLine(): it is listed and used without a null check.
    _textFields.push_back({edit, field});
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] { _patient.*field = edit->toPlainText(); });
    column->addWidget(labelled(key, edit, this));
    column->addSpacing(kGap);
    return edit;
}

// Copies the patient into the form and can be called at any time, since boxes that already match
// are left alone and the others are set with their signals blocked. Call it after changing the
// patient from code.
void PatientDetails::redraw() {
    _avatar->showPhoto(_patient.id, _patient.profileImage);
    _remove->setVisible(!_patient.profileImage.isEmpty());

    setIfDifferent(_name, _patient.title());
    setIfDifferent(_birth, QString::number(_patient.birth));
    {
        // Without the blocker the selection would run the gender handler, which calls redraw()
        // again.
        const QSignalBlocker quiet(_gender);
        // findData() gives -1 for a gender other than 0 or 1. The box then shows no choice, and
        // the patient keeps its value.
        _gender->setCurrentIndex(_gender->findData(_patient.gender));
    }
    refreshAge();
    for (const auto& [edit, field] : std::as_const(_lineFields)) setIfDifferent(edit, _patient.*field);
    for (const auto& [edit, field] : std::as_const(_textFields)) setIfDifferent(edit, _patient.*field);
    refreshCallButton();

    if (_medical) {
        const auto setBox = [](QCheckBox* box, bool on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        };
        setBox(_antibiotic, _patient.requiresAntibiotic);
        setBox(_smoker, _patient.smoker);
        setBox(_pregnant, _patient.pregnant);
        // Only a female patient's pregnancy can be changed; the flag keeps
        // its value either way.
        _pregnant->setEnabled(_patient.gender == 0);
    }
}

// Asks the patient for the age, so it is counted from the year last accepted and not from the text
// in the box.
void PatientDetails::refreshAge() { _age->setText(QString::number(_patient.age())); }

void PatientDetails::refreshCallButton() {
    // With the number unchanged the button stays, so a redraw does not replace it under the user's
    // pointer.
    if (_callButton && _callButton->phoneNumber() == _patient.phone) return;
    // On the first call there is no button yet, and deleting null does nothing. Later the deleted
    // widget leaves the layout by itself, so the new one can go in at index 0, in front of the
    // number.
    delete _callButton;
    _callButton = new CallIconButton(_patient.phone, _phone->parentWidget());
    _phoneRow->insertWidget(0, _callButton);
}

QString PatientDetails::shownPhoto() const { return _avatar->shownPhoto(); }

// Runs in steps that each wait for the one before: choose one file, copy it into the patients'
// photo folder, then put the stored name in the patient. The patient changes in the last step
// alone, so giving up earlier leaves the record as it was.
void PatientDetails::uploadPhoto() {
    // Copied now, so the photo is filed under the patient the button was pressed for, even though
    // the copying starts later.
    const QString id = _patient.id;
    imagePicker()
        .pickImages(this, 1)
        .then(this,
              [id](const QStringList& paths) {
                  // Closing the picker without a choice is passed on as an empty name, which the
                  // next step treats like a failed copy.
                  if (paths.isEmpty()) return Pending<QString>::resolved(QString());
                  return handleNewImage(id, paths.first(), kPatientsFolder);
              })
        .then(this,
              [this](const QString& stored) {
                  // A failed copy has been logged and changes nothing.
                  if (stored.isEmpty()) return;
                  _patient.profileImage = stored;
                  // The new name makes the avatar drop its old picture and load this one, and
                  // brings up the remove button.
                  redraw();
                  // Checked first, because calling an empty std::function throws.
                  if (_markModified) _markModified();
              })
        .catchError([](std::exception_ptr error) { reportUnhandled(error, QStringLiteral("choosing a photo")); });
}

void PatientDetails::removePhoto() {
    // The file stays in the photo folder.
    _patient.profileImage.clear();
    // With the name empty, the avatar goes back to its icon and the remove button hides.
    redraw();
    if (_markModified) _markModified();
}

}  // namespace kalvo
