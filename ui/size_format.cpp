#include "ui/size_format.h"

CString FormatSizeKB(std::uint32_t bytes)
{
    CString text = FormatString("%i", static_cast<int>(bytes >> 10));
    // Each dot added lengthens the text by one, so the next group boundary
    // lies four characters further from the end.
    for (int k = 3; text.GetLength() > k; k += 4) {
        text = text.Left(text.GetLength() - k) + "." + text.Right(k);
    }
    return text;
}
