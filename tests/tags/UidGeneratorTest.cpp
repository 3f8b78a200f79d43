// The UID generator dialog: a UID of the chosen kind on its root at once, fresh ones on every
// Generate, the copy button following the text, and UIDs that never repeat or pass 64 characters.
#include "dicom/UidGenerator.h"
#include "tags/MCDlgUIDGenerator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace {

void ExpectWellFormed(const QString& uid, const QString& root)
{
    EXPECT_LE(uid.size(), kMaxUidLength) << uid.toStdString();
    EXPECT_FALSE(uid.endsWith(QLatin1Char('.'))) << uid.toStdString();
    EXPECT_TRUE(uid.startsWith(root + QLatin1Char('.'))) << uid.toStdString() << " on " << root.toStdString();
}

} // namespace

TEST(UidGenerator, KindsRootsAndTheCopyButton)
{
    const QString saved[3] = {g_InstanceUidRoot, g_SeriesUidRoot, g_StudyUidRoot};
    g_InstanceUidRoot = QStringLiteral("1.2.826.0.1.3680043.1");
    g_SeriesUidRoot = QStringLiteral("1.2.826.0.1.3680043.2");
    g_StudyUidRoot = QStringLiteral("1.2.826.0.1.3680043.3");
    {
        MCDlgUIDGenerator dialog(0);
        ASSERT_TRUE(dialog.InitDialog());
        const QString first = dialog.UidEdit()->text();
        ExpectWellFormed(first, g_InstanceUidRoot);
        EXPECT_EQ(dialog.UidEdit()->selectedText(), first);
        EXPECT_TRUE(dialog.CopyButton()->isEnabled());
        dialog.accept(); // Enter: a new UID, the dialog stays
        EXPECT_NE(dialog.UidEdit()->text(), first);
        EXPECT_NE(dialog.result(), QDialog::Accepted);

        const struct {
            int kind;
            const QString& root;
        } kinds[] = {{1, g_SeriesUidRoot}, {2, g_StudyUidRoot}, {0, g_InstanceUidRoot}};
        for (const auto& k : kinds) {
            dialog.KindButton(k.kind)->click();
            EXPECT_EQ(dialog.m_nKind, k.kind);
            ExpectWellFormed(dialog.UidEdit()->text(), k.root);
        }
        dialog.OnBnClickedCopyToClipboard();
        EXPECT_EQ(QApplication::clipboard()->text(), dialog.UidEdit()->text());
        dialog.UidEdit()->clear();
        EXPECT_FALSE(dialog.CopyButton()->isEnabled());
        dialog.UidEdit()->setText(QStringLiteral("1"));
        EXPECT_TRUE(dialog.CopyButton()->isEnabled());
    }
    g_InstanceUidRoot = saved[0];
    g_SeriesUidRoot = saved[1];
    g_StudyUidRoot = saved[2];
}

TEST(UidGenerator, HundredThousandDrawsNeverRepeat)
{
    // A long root leaves little room: the UID still fits in 64 characters without a trailing dot.
    for (const QString& root : {g_InstanceUidRoot, QStringLiteral("1.2.826.0.1.3680043.10.543.12345678901234567890")}) {
        QSet<QByteArray> seen;
        for (int i = 0; i < 100000; ++i) {
            const QByteArray uid = GenerateUid(root);
            ASSERT_LE(uid.size(), kMaxUidLength);
            ASSERT_FALSE(uid.endsWith('.'));
            ASSERT_FALSE(seen.contains(uid)) << uid.constData();
            seen.insert(uid);
        }
    }
}
