// The launcher's access to translated message texts.
#pragma once

/// The text of message `id` from the message catalogs, formatted with up to
/// ten arguments, without a trailing carriage return; default_text (which
/// must not be null), converted to wide text, when the catalogs do not hold
/// the message. The text stays valid until the calling thread's next call.
const char16_t* EzTranslate(int id, const char* default_text, ...);
