/* The dialogs that configuration tools are made of: check and radio lists,
 * input boxes, forms, gauges and text viewers. Usable from C and C++.
 *
 * Each opens its windows on the active screen, saves and restores what they
 * cover, reads keys through RxByte (^B, ^L, ^R and the idle hook work inside
 * it), and closes everything before it returns. One convention for results:
 *
 *   0 or more        accepted (Enter or OK); what the value means is said
 *                    with each dialog
 *   -1               nothing was drawn: no active screen, the dialog does not
 *                    fit on the screen, or its arguments are unusable
 *   kResultCancel    Escape, ^Z or Cancel: nothing of the caller's data is
 *                    changed
 *   kResultHangup    the session ended while it waited (types.h): nothing of
 *                    the caller's data is changed
 *
 * Each dialog is in a file of its own, so that a program linking the static
 * library carries only the ones it calls. */
#ifndef KORVEL_DIALOGS_H
#define KORVEL_DIALOGS_H

#include <stdint.h>

#include <korvel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kResultCancel = -2 };

/* Input box and form: one field editor serves both.
 *
 * A field shows `width` columns of a text that may be longer; the text
 * scrolls sideways to keep the cursor in view (a field without the focus
 * shows the start of its text). Keys: Left and Right move the cursor by a
 * character; Home and End to the start and the end (the console's kKeyHome,
 * kKeyEnd, a line's kKeySeqHome, kKeySeqEnd and, in bytes mode, ESC [ 1 ~
 * and ESC [ 4 ~); Backspace (8, or DEL 127, which most terminals send for
 * it) removes the character before the cursor and the Delete key
 * (kKeySeqDelete in bytes mode) the one at it; any character from 32 to 255
 * is inserted at the cursor: code page 437, as the library reads every key
 * (on a UTF-8 terminal each typed character arrives as its code page 437
 * byte). Other control bytes and keys are neither stored nor shown; a
 * character past the buffer's room is dropped. A password field shows one
 * '*' for each character. The terminal's cursor waits on the field's cursor.
 *
 * A text is NUL-terminated in a buffer of `size` bytes, the NUL included, so
 * it holds at most size - 1 characters: a buffer shorter than its field
 * leaves the rest of the field blank, and an initial text longer than
 * size - 1 (or with no NUL within size) is taken as its first size - 1
 * characters.
 * Nothing is read or written past size bytes, and the caller's buffers
 * change only on accept: the dialog edits copies of them. */

/* A box at (x, y) with title on its frame ("" for none), prompt on the first
 * row and a field of width columns below it, over text (size bytes), whose
 * initial value is what text holds. flags: kInputPassword for a password
 * field. Enter accepts: the edited text is written to text and the result is
 * its length (at most 32767 characters are taken, whatever size); Escape or
 * ^Z cancel (kResultCancel, text untouched). The box is the longer of prompt
 * and width + 5 columns by 5 rows (shadow included). -1, nothing drawn: no
 * active screen, a box that does not fit on the screen (a field wider than
 * the screen), text null, size 0, width below 1, or a prompt longer than the
 * screen. */
enum { kInputPassword = 1 };
int16_t WinInputBox(int16_t x, int16_t y, const char* title, const char* prompt, char* text, uint16_t size,
                    int16_t width, uint8_t flags);

/* The kinds of a form's fields. */
enum {
    kFieldText = 0,     /* text, in text (size bytes) */
    kFieldPassword = 1, /* as text, shown as '*' */
    kFieldNumber = 2,   /* a whole number in value, min to max, typed as digits and a leading '-' */
    kFieldChoice = 3    /* one of count choices, its index in value; Space or Right step on, Left back */
};

struct FormField;
/* A field's own check, called with the field and its text (a number as its
 * digits, once it is in range; a choice as the chosen text) when the focus
 * leaves the field and when the form is accepted: null accepts the value, a
 * message refuses it and is shown in the form (cut to the box's width) while
 * the focus stays on the field. */
typedef const char* (*FieldCheck)(const struct FormField* field, const char* text);

/* One field of a form. width is the field's columns: at least 1 for text and
 * password fields; for a number 0 gives room for min, max and the cursor
 * after them; a choice is always as wide as its longest choice + 2. data is
 * the caller's own, for its check function. */
typedef struct FormField {
    uint8_t kind;
    const char* label;
    int16_t width;
    char* text;     /* text and password: the buffer, size bytes */
    uint16_t size;
    int32_t value;  /* number: the value; choice: the index, 0 to count - 1 */
    int32_t min;    /* number: the least value accepted */
    int32_t max;    /* number: the greatest */
    const char* const* choices;  /* choice: the texts */
    int16_t count;
    FieldCheck check; /* null: every value is accepted (a number within min to max) */
    void* data;
} FormField;

/* A form at (x, y) with title on its frame: count fields, each on a row of
 * its own with its label before it, a row for the check's messages, and the
 * buttons " OK " and " Cancel ". Tab, Down and Enter move to the next field
 * (Enter on the last field accepts), Shift-Tab (kKeyShiftTab; ESC [ Z in
 * bytes mode) and Up to the one before, round from the buttons to the first
 * field and back; Left and Right move between the buttons; Enter or Space on
 * OK accepts, on Cancel cancels, as Escape and ^Z do anywhere. Leaving a
 * field checks it: a number must be in min to max ("Enter a number from MIN
 * to MAX"), then its check function must accept it; a refused value keeps
 * the focus with its message shown. Accepting checks every field in turn,
 * and the first one refused takes the focus; once all pass every field's
 * text or value is written back and the result is 0. A number's initial
 * value outside min to max is shown as it is and is refused in the same way;
 * a choice whose value is outside 0 to count - 1 starts on its first choice.
 * The box is the longest label + the widest field + 6 columns (at least 19,
 * for the buttons, and wider where a number's range message needs it) by
 * count + 5 rows (shadow included). -1, nothing drawn: no active screen, a
 * box that does not fit, fields null, count below 1 or above 20, or a field
 * that cannot be used: an unknown kind, a null label, a text field with a
 * null text, size 0 or width below 1, a number whose min is above its max, a
 * choice with no choices. */
int16_t WinForm(int16_t x, int16_t y, const char* title, FormField* fields, int16_t count);

#ifdef __cplusplus
}
#endif

#endif
