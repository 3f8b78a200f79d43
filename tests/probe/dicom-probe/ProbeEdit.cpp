// dicom-probe edit FILE OUT GGGG,EEEE=VALUE... [all]: runs the edits through the header dialog
// in its editing mode, as a user would: each edit inserts the tag (an existing one is edited),
// the editor of its VR gets VALUE as typed (numbers and multiple values separated by '\',
// names by '^', an attribute tag as GGGG,EEEE) and OK merges the working copy. Without `all`
// FILE's edited copy is saved as OUT; with `all` the series of FILE's folder that holds FILE is
// loaded, the edits reach every file as apply-to-all does, and every file is saved into the
// folder OUT under its own name. A value an editor refuses fails with its message, writing
// nothing. With `special` the pixel module and image size tags open their own editors instead
// of the VR's: a pixel module tag picks VALUE among its list's entries (the lists that depend on
// it follow, as in the dialog; planar configuration 0 or 1), and Rows or Columns take
// WIDTHxHEIGHT[,nearest|bilinear|bicubic] (proportions not kept).
#include "ProbeCommand.h"
#include "ProbeSeriesLoad.h"

#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/MCDlgHelp.h"
#include "tags/MCDlgPixelModule.h"
#include "tags/MCDlgTagBinary.h"
#include "tags/MCDlgTagImageSize.h"
#include "tags/MCDlgTagInsert.h"
#include "tags/MCDlgTagNumber.h"
#include "tags/MCDlgTagValue.h"
#include "tags/MCValidatingEdits.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStringList>
#include <cstdio>

namespace {

struct Edit {
    uint16_t group = 0;
    uint16_t element = 0;
    QString value;
};

bool ParseEdit(const std::string& text, Edit& edit)
{
    const QString arg = QString::fromStdString(text);
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    const QStringList tag = arg.left(equals).split(QLatin1Char(','));
    if (equals < 0 || tag.size() != 2 || tag[0].size() != 4 || tag[1].size() != 4)
        return false;
    bool okGroup = false, okElement = false;
    edit.group = uint16_t(tag[0].toUInt(&okGroup, 16));
    edit.element = uint16_t(tag[1].toUInt(&okElement, 16));
    edit.value = arg.mid(equals + 1);
    return okGroup && okElement;
}

// The list of the pixel module editor that picks a tag's value; 0 for a tag it has none for.
int PixelModuleListOf(const Edit& edit)
{
    if (edit.group != 0x0028)
        return 0;
    switch (edit.element) {
    case 0x0002: return MCDlgPixelModule::kSamplesId;
    case 0x0004: return MCDlgPixelModule::kPhotometricId;
    case 0x0006: return MCDlgPixelModule::kPlanarId;
    case 0x0100: return MCDlgPixelModule::kBitsAllocatedId;
    case 0x0101: return MCDlgPixelModule::kBitsStoredId;
    case 0x0103: return MCDlgPixelModule::kPixelRepresentationId;
    default: return 0;
    }
}

bool IsImageSizeTag(const Edit& edit)
{
    return edit.group == 0x0028 && (edit.element == 0x0010 || edit.element == 0x0011);
}

// Answers the dialogs of one edit as the user typing the value would; records every message.
class TypingPrompter : public MCPrompter {
public:
    int MessageBox(QWidget*, const QString& text, MessageIcon, MessageButtons) override
    {
        messages << text.trimmed();
        return IDOK;
    }
    int RunModal(QDialog& dialog) override
    {
        if (auto* insert = dynamic_cast<MCDlgTagInsert*>(&dialog)) {
            insert->m_nGroup = edit.group;
            insert->m_nElement = edit.element;
            const QString known = CDicomTag(edit.group, edit.element).GetTagVR();
            insert->m_strVR = known.isEmpty() ? QStringLiteral("LO") : known;
            return IDOK;
        }
        if (auto* text = dynamic_cast<MCDlgTagText*>(&dialog))
            return Accepted(*text, [&] { text->SetEditText(edit.value); });
        if (auto* integer = dynamic_cast<MCDlgTagIS*>(&dialog))
            return Accepted(*integer, [&] { integer->ValueEdit()->setText(edit.value); });
        if (auto* name = dynamic_cast<MCDlgTagPN*>(&dialog)) {
            return Accepted(*name, [&] {
                const QStringList parts = edit.value.split(QLatin1Char('^'));
                for (int i = 0; i < 5; ++i)
                    name->ComponentEdit(i)->setText(parts.value(i));
            });
        }
        if (auto* tag = dynamic_cast<MCDlgTagAT*>(&dialog)) {
            return Accepted(*tag, [&] {
                tag->GroupEdit()->setText(edit.value.section(QLatin1Char(','), 0, 0));
                tag->ElementEdit()->setText(edit.value.section(QLatin1Char(','), 1, 1));
            });
        }
        if (auto* numbers = dynamic_cast<MCDlgTagNumber*>(&dialog)) {
            return Accepted(*numbers, [&] {
                while (numbers->ValueList()->count() > 0) {
                    numbers->ValueList()->setCurrentRow(0);
                    numbers->OnBnClickedDeleteValue();
                }
                for (const QString& value : edit.value.split(QLatin1Char('\\'))) {
                    pendingNumber = value;
                    numbers->OnBnClickedInsertValue();
                }
            });
        }
        if (auto* number = dynamic_cast<MCDlgTagBinary*>(&dialog))
            return Accepted(*number, [&] { number->ValueEdit()->setText(pendingNumber); });
        if (auto* module = dynamic_cast<MCDlgPixelModule*>(&dialog))
            return Accepted(*module, [&] { PickPixelModuleEntry(*module); });
        if (auto* size = dynamic_cast<MCDlgTagImageSize*>(&dialog))
            return Accepted(*size, [&] { TypeImageSize(*size); });
        if (dynamic_cast<MCDlgHelp*>(&dialog)) {
            // The editor shows the VR's definition for a value not of its form.
            messages << QStringLiteral("the value does not have the form of its VR");
            return IDOK;
        }
        messages << QStringLiteral("no editor types a value of this VR");
        return IDCANCEL;
    }

    template <typename Dialog, typename Type>
    int Accepted(Dialog& dialog, Type type)
    {
        if (!dialog.InitDialog())
            return -1;
        type();
        dialog.accept();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }

    // The entry is picked as a click in the drop-down would; a fixed list cannot be changed.
    void PickPixelModuleEntry(MCDlgPixelModule& module)
    {
        const int id = PixelModuleListOf(edit);
        QComboBox* list = id ? module.List(id) : nullptr;
        int index = -1;
        for (int i = 0; list && i < list->count(); ++i) {
            const bool planarIndex = id == MCDlgPixelModule::kPlanarId && edit.value == QString::number(i);
            if (planarIndex || list->itemText(i).trimmed() == edit.value.trimmed())
                index = i;
        }
        if (!list || index < 0 || (!list->isEnabled() && index != list->currentIndex())) {
            messages << QStringLiteral("the pixel module editor offers no entry %1 there").arg(edit.value);
            return;
        }
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

    void TypeImageSize(MCDlgTagImageSize& size)
    {
        static const QStringList kMethods = {QStringLiteral("nearest"), QStringLiteral("bilinear"), QStringLiteral("bicubic")};
        const QStringList sizes = edit.value.section(QLatin1Char(','), 0, 0).split(QLatin1Char('x'));
        const QString method = edit.value.section(QLatin1Char(','), 1, 1);
        bool okWidth = false, okHeight = false;
        const int width = sizes.value(0).toInt(&okWidth);
        const int height = sizes.value(1).toInt(&okHeight);
        if (sizes.size() != 2 || !okWidth || !okHeight || (!method.isEmpty() && !kMethods.contains(method))) {
            messages << QStringLiteral("not a size WIDTHxHEIGHT[,nearest|bilinear|bicubic]: %1").arg(edit.value);
            return;
        }
        size.Constrain()->setChecked(false);
        size.Edit(MCDlgTagImageSize::kWidthId)->setValue(width);
        size.Edit(MCDlgTagImageSize::kHeightId)->setValue(height);
        if (!method.isEmpty())
            size.findChild<QComboBox*>(ControlName(MCDlgTagImageSize::kResampleId))->setCurrentIndex(int(kMethods.indexOf(method)));
    }

    Edit edit;
    QString pendingNumber;
    QStringList messages;
};

CDicomSeries* SeriesHolding(const std::vector<std::unique_ptr<CDicomSeries>>& all, const QString& path, int& frame)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const auto& series : all)
        for (int i = 0; i < series->GetFrameCount(); ++i)
            if (series->GetFrame(i)->m_pFile && QFileInfo(series->GetFrame(i)->m_pFile->GetFilePath()).canonicalFilePath() == wanted) {
                frame = i;
                return series.get();
            }
    return nullptr;
}

bool SaveEditedCopy(const CDicomSeries& series, const CDicomFile* file, const QString& out)
{
    std::unique_ptr<CDicomFile> copy(series.CopyFileWithEdits(file));
    return copy && copy->SaveAs(out);
}

int RunEdit(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return probe::Fail("edit needs FILE OUT and at least one GGGG,EEEE=VALUE");
    size_t last = args.size();
    bool all = false;
    bool special = false;
    while (last > 2 && (args[last - 1] == "all" || args[last - 1] == "special")) {
        (args[last - 1] == "all" ? all : special) = true;
        --last;
    }
    const QString path = QString::fromStdString(args[0]);
    const QString out = QString::fromStdString(args[1]);
    std::vector<Edit> edits;
    for (size_t i = 2; i < last; ++i) {
        Edit edit;
        if (!ParseEdit(args[i], edit))
            return probe::Fail("not an edit GGGG,EEEE=VALUE: " + args[i]);
        edits.push_back(edit);
    }
    if (edits.empty())
        return probe::Fail("no edit given");

    std::string error;
    const auto loaded = probe::LoadSeriesAt(all ? QFileInfo(path).absolutePath() : path, false, &error);
    int frame = 0;
    CDicomSeries* series = SeriesHolding(loaded, path, frame);
    if (!series)
        return probe::Fail(error.empty() ? "no series holds " + path.toStdString() : error);
    series->SetCurrentIndex(frame);

    TypingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    {
        CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, series, all ? 1 : 0);
        dialog.m_bEditable = 1;
        // The editor of the VR, typed into, unless the tag's own editor is asked for.
        dialog.m_ControlKeyHeld = [&] {
            return !special || (!PixelModuleListOf(prompter.edit) && !IsImageSizeTag(prompter.edit));
        };
        if (!dialog.InitDialog())
            return probe::Fail("the header dialog did not start");
        for (const Edit& edit : edits) {
            prompter.edit = edit;
            dialog.OnBnClickedInsertTag();
            if (!prompter.messages.isEmpty())
                return probe::Fail(prompter.messages.join(QLatin1Char(' ')).toStdString());
        }
        dialog.accept();
    }

    if (!all) {
        if (!SaveEditedCopy(*series, series->GetCurrentFile(), out))
            return probe::Fail("cannot save " + out.toStdString());
        return 0;
    }
    if (!QDir().mkpath(out))
        return probe::Fail("cannot create " + out.toStdString());
    for (int k = 0; CDicomFile* file = series->GetDistinctFile(k); ++k) {
        const QString target = QDir(out).filePath(QFileInfo(file->GetFilePath()).fileName());
        if (!SaveEditedCopy(*series, file, target))
            return probe::Fail("cannot save " + target.toStdString());
        std::printf("%s\n", target.toLocal8Bit().constData());
    }
    return 0;
}

const probe::RegisterCommand kEdit("edit", "FILE OUT GGGG,EEEE=VALUE... [special] [all]", RunEdit);

} // namespace
