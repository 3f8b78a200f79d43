// DICOMDIR files against Debian's DICOM toolkits (tests/data/make_dicomdir_fixtures.sh): ours
// must pass dcmdump and dciodvfy with the record offsets dcmdump finds and show the tree
// dcdirdmp shows; theirs (dcmmkdir, gdcmgendir, a level-by-level one from dump2dcm, one over
// lower-case names) must read into the tree of the folder and the tree dcdirdmp shows; and the
// tree of the folder must be what a script computes from dcmdump's view of its files.
#include "DicomDirFixtures.h"
#include "TestSupport.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace {

std::string Lines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Runs a program; its standard output, or a failure of the test when it cannot run.
QString RunOracle(const QString& program, const QStringList& args, int* exitCode = nullptr,
            bool mergeErrors = false)
{
    QProcess process;
    if (mergeErrors)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not run";
        return QString();
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// One line per image: its patient, study and series keys and its path, sorted, so that trees
// whose records come in another order compare equal.
QStringList Canonical(const CDicomDir& tree, bool withUids = true)
{
    QStringList lines;
    for (const auto& patient : tree.m_Patients)
        for (const auto& study : patient->m_Studies)
            for (const auto& series : study->m_Series)
                for (const auto& image : series->m_Images) {
                    QStringList fields = {patient->GetPatientName(), patient->GetPatientId(),
                                          study->GetStudyDate(), study->GetStudyId(),
                                          series->GetSeriesNumber(), series->GetModality(),
                                          image->GetFilePath()};
                    if (withUids)
                        fields << study->GetStudyInstanceUid() << series->GetSeriesInstanceUid();
                    lines.append(fields.join(QLatin1Char('|')));
                }
    lines.sort();
    return lines;
}

QStringList FolderTree(const QString& folder, bool withUids = true)
{
    CDicomDir tree;
    tree.CreateFromFolder(folder, true, QString(), false);
    return Canonical(tree, withUids);
}

QStringList DicomDirTree(const QString& folder, CDicomDir* keep = nullptr, bool withUids = true)
{
    CDicomDir tree;
    tree.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
    if (keep)
        keep->Assign(tree);
    return Canonical(tree, withUids);
}

// dcdirdmp's tree: "PATIENT name id", "STUDY id accession date time", "SERIES number modality",
// "IMAGE number", " -> file ID", nested by tabs; the same canonical form without UIDs.
QStringList DcdirdmpTree(const QString& text)
{
    QStringList lines;
    QStringList patient, study, series;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words[0] == QLatin1String("PATIENT"))
            patient = {words.value(1), words.value(2)};
        else if (words[0] == QLatin1String("STUDY"))
            study = {words.value(3), words.value(1)};
        else if (words[0] == QLatin1String("SERIES"))
            series = {words.value(1), words.value(2)};
        else if (words[0] == QLatin1String("->"))  // the file ID is the rest of the line
            lines.append((patient + study + series + QStringList{line.mid(2).trimmed()}).join(QLatin1Char('|')));
    }
    lines.sort();
    return lines;
}

TEST(DicomDirOracle, OurDicomDirPassesTheToolkitsWithTheirOffsets)
{
    REQUIRE_DICOMDIR_FIXTURES();
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("ours"));
    ASSERT_TRUE(CopyFolder(dicomdirfixtures::Path(QStringLiteral("tree")), folder));
    // Written through dicom-probe, the command-line window onto the same code.
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("mkdir"), folder}, &out, &err), 0) << err.constData();
    EXPECT_EQ(out.trimmed(), QByteArray("images 11 skipped 0"));
    const QString path = folder + QStringLiteral("/DICOMDIR");

    int code = -1;
    const QString dump = RunOracle(QStringLiteral("dcmdump"), {QStringLiteral("+L"), path}, &code, true);
    ASSERT_EQ(code, 0) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)))
        << dump.toStdString();

    // The records where dcmdump finds them, and the offsets stored in them.
    static const QRegularExpression record(QStringLiteral("\"Directory Record\" (\\S+) #=\\d+.*\\n\\s*#\\s+offset=\\$(\\d+)"));
    static const QRegularExpression offset(QStringLiteral("^\\s*\\((0004,1[24]\\d\\d)\\) up (\\d+)"), QRegularExpression::MultilineOption);
    struct Found {
        QString type;
        qint64 at = 0, next = -1, lower = -1;
    };
    qint64 firstRoot = -1, lastRoot = -1;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = offset.match(line);
        if (m.hasMatch() && m.captured(1) == QLatin1String("0004,1200"))
            firstRoot = m.captured(2).toLongLong();
        if (m.hasMatch() && m.captured(1) == QLatin1String("0004,1202"))
            lastRoot = m.captured(2).toLongLong();
    }
    std::vector<Found> records;
    QRegularExpressionMatchIterator items = record.globalMatch(dump);
    QList<qsizetype> itemStarts;
    while (items.hasNext()) {
        const QRegularExpressionMatch m = items.next();
        records.push_back({m.captured(1), m.captured(2).toLongLong()});
        itemStarts.append(m.capturedStart());
    }
    ASSERT_EQ(records.size(), 22u);
    for (size_t i = 0; i < records.size(); ++i) {
        const qsizetype end = i + 1 < records.size() ? itemStarts[qsizetype(i + 1)] : dump.size();
        const QString body = dump.mid(itemStarts[qsizetype(i)], end - itemStarts[qsizetype(i)]);
        QRegularExpressionMatchIterator fields = offset.globalMatch(body);
        while (fields.hasNext()) {
            const QRegularExpressionMatch f = fields.next();
            (f.captured(1) == QLatin1String("0004,1400") ? records[i].next : records[i].lower) = f.captured(2).toLongLong();
        }
    }
    // What the offsets must be, from dcmdump's positions of the records.
    const auto level = [](const QString& type) {
        return QStringList({"PATIENT", "STUDY", "SERIES", "IMAGE"}).indexOf(type);
    };
    EXPECT_EQ(firstRoot, records.front().at);
    qint64 lastPatient = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const int own = level(records[i].type);
        ASSERT_GE(own, 0);
        if (own == 0)
            lastPatient = records[i].at;
        qint64 next = 0;
        for (size_t j = i + 1; j < records.size() && level(records[j].type) >= own; ++j)
            if (level(records[j].type) == own) {
                next = records[j].at;
                break;
            }
        const qint64 lower = own < 3 && i + 1 < records.size() && level(records[i + 1].type) == own + 1
                                 ? records[i + 1].at : 0;
        EXPECT_EQ(records[i].next, next) << "record " << i;
        EXPECT_EQ(records[i].lower, lower) << "record " << i;
    }
    EXPECT_EQ(lastRoot, lastPatient);

    // dciodvfy: no error (the warnings name the attributes we copy beyond the standard's).
    const QString verdict = RunOracle(QStringLiteral("dciodvfy"), {path}, nullptr, true);
    EXPECT_FALSE(verdict.contains(QLatin1String("Error"))) << verdict.toStdString();
    EXPECT_TRUE(verdict.contains(QLatin1String("BasicDirectory"))) << verdict.toStdString();

    // dcdirdmp follows the offsets: the same tree as the folder's and as ours read back.
    const QStringList folderTree = FolderTree(folder, false);
    EXPECT_EQ(Lines(DcdirdmpTree(RunOracle(QStringLiteral("dcdirdmp"), {path}, nullptr, true))), Lines(folderTree));
    EXPECT_EQ(Lines(DicomDirTree(folder)), Lines(FolderTree(folder)));
    EXPECT_EQ(folderTree.size(), 11);
}

// Files named by their UIDs (as many modalities and PACS exports name them) and a name with a
// blank: every one is in the DICOMDIR under its own name, which the toolkits read and follow;
// the only complaints of dciodvfy are about those names, which no CS value can hold.
TEST(DicomDirOracle, FilesNamedByTheirUidsAreAllWrittenAsTheyAre)
{
    REQUIRE_DICOMDIR_FIXTURES();
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("uids"));
    const QString sub = QStringLiteral("/1.2.826.0.1.3680043.2.1143/");
    ASSERT_TRUE(QDir().mkpath(folder + sub));
    QDirIterator files(dicomdirfixtures::Path(QStringLiteral("tree")), QDir::Files, QDirIterator::Subdirectories);
    int n = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        if (QFileInfo(file).fileName() == QLatin1String("DICOMDIR"))
            continue;
        const QString name = ++n == 1 ? QStringLiteral("/scan one.dcm")
                                      : sub + QString::asprintf("1.2.826.0.1.3680043.2.1143.%d.%d.dcm", n, n * 7);
        ASSERT_TRUE(QFile::copy(file, folder + name));
    }
    ASSERT_EQ(n, 11);
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("mkdir"), folder}, &out, &err), 0) << err.constData();
    EXPECT_EQ(out.trimmed(), QByteArray("images 11 skipped 0"));
    const QString path = folder + QStringLiteral("/DICOMDIR");

    // dcmdump's full listing aborts on a record whose file ID is longer than 32 characters (its
    // own fault, whoever wrote the file): its search reads the whole file and lists the IDs,
    // and gdcmdump gives the full listing.
    int code = -1;
    const QString ids = RunOracle(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0004,1500"), path}, &code, true);
    ASSERT_EQ(code, 0) << ids.toStdString();
    EXPECT_FALSE(ids.contains(QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)))
        << ids.toStdString();
    EXPECT_EQ(ids.count(QLatin1String("ReferencedFileID")), 11) << ids.toStdString();
    EXPECT_TRUE(ids.contains(QLatin1String("[1.2.826.0.1.3680043.2.1143\\1.2.826.0.1.3680043.2.1143.11.77.dcm]")))
        << ids.toStdString();
    const QString listing = RunOracle(QStringLiteral("gdcmdump"), {path}, &code, true);
    EXPECT_EQ(code, 0) << listing.toStdString();
    EXPECT_EQ(listing.count(QLatin1String("Referenced File ID")), 11) << listing.toStdString();
    const QString verdict = RunOracle(QStringLiteral("dciodvfy"), {path}, nullptr, true);
    EXPECT_TRUE(verdict.contains(QLatin1String("BasicDirectory"))) << verdict.toStdString();
    int fileIdErrors = 0;
    for (const QString& line : verdict.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Error")) || line.contains(QLatin1String("contains invalid data values")))
            continue;
        EXPECT_TRUE(line.contains(QLatin1String("(0x0004,0x1500) CS Referenced File ID"))) << line.toStdString();
        ++fileIdErrors;
    }
    EXPECT_GT(fileIdErrors, 0);

    const QStringList folderTree = FolderTree(folder, false);
    EXPECT_EQ(folderTree.size(), 11);
    EXPECT_TRUE(folderTree.join(QLatin1Char('\n')).contains(QLatin1String("|scan one.dcm"))) << Lines(folderTree);
    EXPECT_EQ(Lines(DcdirdmpTree(RunOracle(QStringLiteral("dcdirdmp"), {path}, nullptr, true))), Lines(folderTree));
    EXPECT_EQ(Lines(DicomDirTree(folder)), Lines(FolderTree(folder)));
}

TEST(DicomDirOracle, ToolkitDicomDirsReadIntoTheTreeOfTheFolder)
{
    REQUIRE_DICOMDIR_FIXTURES();
    const QStringList expected = FolderTree(dicomdirfixtures::Path(QStringLiteral("tree")));
    ASSERT_EQ(expected.size(), 11);
    for (const char* maker : {"dcmmkdir", "unordered"})
        EXPECT_EQ(Lines(DicomDirTree(dicomdirfixtures::Path(QString::fromLatin1(maker)))), Lines(expected)) << maker;
    // gdcmgendir names the file at the root of the folder by another file's ID (its DICOMDIR
    // holds PAT2\IM2 twice and no IMG0), so its DICOMDIR is held against what dcdirdmp reads
    // from it; so are the others.
    for (const char* maker : {"dcmmkdir", "gdcmgendir", "unordered"}) {
        const QString folder = dicomdirfixtures::Path(QString::fromLatin1(maker));
        const QString shown = RunOracle(QStringLiteral("dcdirdmp"), {folder + QStringLiteral("/DICOMDIR")}, nullptr, true);
        EXPECT_EQ(Lines(DicomDirTree(folder, nullptr, false)), Lines(DcdirdmpTree(shown))) << maker;
        EXPECT_EQ(DcdirdmpTree(shown).size(), 11) << maker;
    }
}

// The level-by-level DICOMDIR read by record order alone would file every study under the last
// patient: its records must be nested by their offsets.
TEST(DicomDirOracle, ALevelByLevelDicomDirNestsByOffsets)
{
    REQUIRE_DICOMDIR_FIXTURES();
    CDicomDir tree;
    DicomDirTree(dicomdirfixtures::Path(QStringLiteral("unordered")), &tree);
    ASSERT_EQ(tree.m_Patients.size(), 2u);
    EXPECT_EQ(tree.m_Patients[0]->m_Studies.size() + tree.m_Patients[1]->m_Studies.size(), 3u);
    EXPECT_EQ(std::min(tree.m_Patients[0]->m_Studies.size(), tree.m_Patients[1]->m_Studies.size()), 1u);
}

TEST(DicomDirOracle, UpperCaseFileIdsFindLowerCaseAndIsoNames)
{
    REQUIRE_DICOMDIR_FIXTURES();
    const QString folder = dicomdirfixtures::Path(QStringLiteral("lower"));
    CDicomDir tree;
    tree.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
    QStringList resolved;
    for (const auto& patient : tree.m_Patients)
        for (const auto& study : patient->m_Studies)
            for (const auto& series : study->m_Series) {
                for (const auto& image : series->m_Images)
                    resolved.append(ResolveImageFile(tree.GetBaseFolder(), image->GetFilePath()).mid(folder.size() + 1));
                series->ComputeTotalSize();
                EXPECT_GT(series->m_nTotalSize, 0u);
            }
    resolved.sort();
    EXPECT_EQ(Lines(resolved), Lines(QStringList({"img0;1", "pat1/stu1/ser10/im1", "pat1/stu1/ser10/im2", "pat1/stu1/ser10/im3",
                                     "pat1/stu1/ser2/im1", "pat1/stu1/ser9/im1", "pat1/stu2/a/b/im1",
                                     "pat1/stu2/a/b/im2", "pat2/im1", "pat2/im2", "pat2/sub./im3"})));
}

TEST(DicomDirOracle, GroupingAndOrderEqualWhatAScriptComputesFromDcmdump)
{
    REQUIRE_DICOMDIR_FIXTURES();
    const QString folder = dicomdirfixtures::Path(QStringLiteral("tree"));
    const QString script = RunOracle(QStringLiteral("python3"),
                               {testsupport::DataPath(QStringLiteral("dicomdir_tree_from_dcmdump.py")), folder});
    QByteArray out;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("dicomdir"), folder}, &out), 0);
    QStringList probe;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.first() == QLatin1String("IMAGE")) {
            EXPECT_EQ(fields.value(3), folder + QLatin1Char('/') + QString(fields.value(1)).replace(QLatin1Char('\\'), QLatin1Char('/')));
            fields = fields.mid(0, 3); // the script does not resolve paths
        }
        probe.append(fields.join(QLatin1Char('\t')));
    }
    EXPECT_EQ(Lines(probe), Lines(script.split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
    EXPECT_EQ(probe.size(), 22);
}

} // namespace
