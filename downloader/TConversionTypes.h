#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One conversion a downloaded video can get. Records belong to their
// TConversionTypes; list records only point to them.
struct TConversionTypeRec
{
    QString id;    // the type's number as text ("10", "18", ...)
    QString value; // the label the window shows
    bool DeleteLocalFileIfConverted = false; // the download goes once its conversion succeeded
};

// The eight conversion types, in the order the window's combo box lists
// them (its index is the stored "ComboBoxConvertType"; the ids are not in
// ascending order: "60" comes before "50").
class TConversionTypes
{
public:
    TConversionTypes();
    ~TConversionTypes();
    TConversionTypes(const TConversionTypes &) = delete;
    TConversionTypes &operator=(const TConversionTypes &) = delete;

    // A new record with these values; it is not appended to the list.
    static std::unique_ptr<TConversionTypeRec> Add(const QString &id, const QString &value,
                                                   bool DeleteLocalFileIfConverted);

    const QList<TConversionTypeRec *> &ConversionTypeItems() const { return ConversionList; }

private:
    QList<TConversionTypeRec *> ConversionList; // owned
};

// How ffmpeg turns a download into a type's output.
struct ConversionRecipe
{
    enum Folder { AudioDir, AudioVideoDir };
    QString middle;  // the arguments in their written form, blanks as they stand
    Folder folder = AudioDir;
    QString ending;  // appended to the download's own file name
    QStringList tokens() const { return middle.split(u' ', Qt::SkipEmptyParts); }
};

// The recipe of a type id; none for "10" and "12" (nothing is converted) and
// for ids that are no type.
std::optional<ConversionRecipe> conversionRecipe(const QString &id);

// ffmpeg's arguments: overwrite, the download as input, the recipe's tokens,
// the output path last. Each path is exactly one argument.
QStringList conversionArguments(const QString &download, const ConversionRecipe &recipe,
                                const QString &output);

// The arguments a conversion runs with: conversionArguments() with the
// options that make every video output play anywhere, whatever the
// download's pictures (see withOutputGuarantees).
QStringList conversionRunArguments(const QString &download, const ConversionRecipe &recipe,
                                   const QString &output);

// The same run as one line for the log: the paths in double quotes.
QString conversionArgumentsText(const QString &download, const ConversionRecipe &recipe,
                                const QString &output);
