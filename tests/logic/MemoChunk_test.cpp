// What an item's log shows of the encoder's output.
#include "common/MemoChunk.h"

#include <gtest/gtest.h>

TEST(MemoTail, ShowsTheLastLinesAsATerminalWould)
{
    struct Case
    {
        const char *output;
        const char *shown;
    };
    const Case cases[] = {
        // progress lines rewritten with lone carriage returns show their last state
        {"Stream mapping:\nframe=   10 fps=0\rframe=   20 fps=0\rframe=   30 fps=0\r\nConversion failed!\n",
         "Stream mapping:\nframe=   30 fps=0\nConversion failed!"},
        // Windows line ends, and blank lines at either end
        {"\n\nMPEG-1/2 does not support 12/1 fps\r\nConversion failed!\r\n\n",
         "MPEG-1/2 does not support 12/1 fps\nConversion failed!"},
        // the warning is left out in any letter case
        {"a\nQUE INPUT IS BACKWARD IN TIME\nb", "a\n\nb"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(memoTail(QString::fromUtf8(c.output)), QString::fromUtf8(c.shown)) << c.output;
}
