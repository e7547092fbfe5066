// The rip window's texts in the shipped language file.
#include "core/LangStore.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The rip window's caption keys, as written in the language file.
const QStringList kCaptionKeys = {
    "FrmFileOrDevice_f->Grdvdeszk->Caption",           "FrmFileOrDevice_f->GrdvdFile->Caption",
    "FrmFileOrDevice_f->GrBeallitas->Caption",         "FrmFileOrDevice_f->LbRipNyelvValasztas->Caption",
    "FrmFileOrDevice_f->LbNyelSzoveg->Caption",        "FrmFileOrDevice_f->ChKesobbListahozAd->Caption",
    "FrmFileOrDevice_f->BtRibbedDirValaszt->Caption",  "FrmFileOrDevice_f->BtMegszakit->Caption",
    "FrmFileOrDevice_f->Caption",                      "FrmFileOrDevice_f->LbRippedFiles->Caption",
    "FrmFileOrDevice_f->BtRippeles->Caption",          "FrmFileOrDevice_f->BtDevice->Caption"};

} // namespace

TEST(DvdRipWindow, ShippedLanguageFileHasEveryKeyInEveryLanguage)
{
    LangStore l(QStringLiteral(ZVC_SOURCE_DIR "/data"));
    QStringList keys = kCaptionKeys;
    // One key that is not a caption, checked along with them.
    keys << "FeldolgozandoFileNeveMiLegyen";
    for (const char *code : {"ENG", "HUN", "RO"})
        for (const QString &key : keys)
            EXPECT_NE(l.LangText(code, key), "0") << code << " " << key.toStdString();
}
