// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

#include "texts.h"

#include "unicode.h"

#include <algorithm>
#include <vector>

namespace forms {

// Builds the short texts a form shows or has read out: a title, the first line of a paste, the
// reason for a refusal, an error message. The functions keep no state, work from their arguments
// and fixed limits, and can be called in any order. They count in different units: refusalText and
// pasteRefusal count characters, errorBoxText counts UTF-16 units.
std::u16string titleOf(std::u16string_view fileName, const std::function<std::u16string(std::u16string_view)>& lower)
{
    const std::u16string_view name = fileName.substr(0, fileName.find(u'.'));
    const std::size_t first = std::min<std::size_t>(name.size(), isPairAt(name, 0) ? 2 : 1);
    return std::u16string(name.substr(0, first)) + lower(name.substr(first));
}

std::string refusalText(std::string_view text, std::string_view name, std::string_view takes, std::size_t limit)
{
    // Where each character of the UTF-8 text starts.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            starts.push_back(i);
    std::string shown(text);
    if (starts.size() > limit) {
        // With the default limit of 100, 50 characters stay in front and 49 behind, and the
        // ellipsis makes 100. Cutting only at recorded starts keeps a character of several bytes
        // whole.
        const std::size_t head = limit / 2;
        const std::size_t tail = limit - head - 1;
        shown = std::string(text.substr(0, starts[head])) + "\u2026" + std::string(text.substr(starts[starts.size() - tail]));
    }
    return shown + " does not fit: " + std::string(name) + " takes " + std::string(takes);
}

std::u16string_view firstLine(std::u16string_view pasted)
{
    return pasted.substr(0, pasted.find_first_of(u"\r\n\u0085\u2028\u2029"));
}

std::optional<std::string> pasteRefusal(std::u16string_view pasted)
{
    if (pasted.size() <= std::size_t(PasteLimit))
        return std::nullopt;  // no more units than the limit, so no more characters
    std::size_t length = pasted.size();
    // Only the first half of a pair matches, so a pair takes off one: 3 pairs in 6 units count as
    // 3.
    for (std::size_t i = 0; i + 1 < pasted.size(); ++i)
        if (isPairAt(pasted, i))
            --length;  // a surrogate pair
    if (length <= std::size_t(PasteLimit))
        return std::nullopt;
    return "Not pasted: " + std::to_string(length) + " characters, and a field takes at most " + std::to_string(PasteLimit)
         + ".";
}

std::string unansweredPaste(PasteSource source)
{
    return std::string("Not pasted: the program holding the ") + (source == PasteSource::Clipboard ? "clipboard" : "selection")
         + " did not answer within " + std::to_string(PasteWait / 1000) + " seconds.";
}

std::u16string errorBoxText(std::u16string message, std::size_t limit)
{
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    if (message.size() <= limit)
        return message;
    std::size_t head = limit / 2;
    std::size_t tail = limit - head - 1;
    // The unit at `head` is the first one dropped. If it is a low surrogate, its high half would
    // end the head alone, so that goes too.
    if (isLowSurrogate(message[head]))
        --head;
    // A tail must not begin with the second half of a pair either; the result may then be shorter
    // than the limit.
    if (isLowSurrogate(message[message.size() - tail]))
        --tail;
    return message.substr(0, head) + u'\u2026' + message.substr(message.size() - tail);
}

}  // namespace forms
