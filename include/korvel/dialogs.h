/* SPDX-License-Identifier: MIT */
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

/* Check lists and radio lists */

/* The box of a check list or a radio list: its top-left cell (x, y, screen
 * cells from 0), a title for the top border (null or "" for none; shown
 * whole when the box can be made wide enough on the screen, else cut), and
 * `count` lines of text, one line each. `rows` is the most lines shown at
 * once; 0 or less shows them all, as far as the screen holds them.
 *
 * Each line is drawn as " [X] text" (radio: " (*) text") in the dialogs'
 * box colours; the box is the longest text + 9 columns wide and the lines
 * shown + 3 rows high, shadow included. The line the keys act on has a '>'
 * before its mark, and the terminal's cursor after it. */
typedef struct ListBox {
    int16_t x;
    int16_t y;
    const char* title;
    int16_t count;
    const char* const* lines;
    int16_t rows;
} ListBox;

/* A check list: ticked[i] (nonzero: ticked) gives the lines' first states.
 * Space ticks or unticks the highlighted line; Enter accepts, writes 1 or 0
 * into every ticked[i] and returns the number of lines ticked (0 to count);
 * Escape or ^Z return kResultCancel, and a session that ends kResultHangup,
 * both with ticked[] as it was. Keys that move: Up and Down (round from
 * one end to the other), a letter or digit (the next line, round the end,
 * whose first letter or digit it is, in either case), Home and End (the
 * first and the last line: the console's kKeyHome and kKeyEnd and the
 * first- and last-item keys of menus, kKeySeqHome, kKeySeqInsert,
 * kKeySeqDelete and kKeySeqEnd), Page Up and Page Down (kKeyPageUp,
 * kKeyPageDown, and kKeySeqPageUp, kKeySeqPageDown from a line in bytes
 * mode: by the lines shown, or to the first or last line). Enter is 13 or
 * 10.
 *
 * A list with more lines than the box shows scrolls as a menu cut to the
 * screen does (see MenuOpen): the box ends on row 23, or above StatusWin
 * when that is open below the box's top row, or after `rows` lines; the
 * lines follow the highlight, '^' beside the top right corner and 'v'
 * beside the bottom right corner tell that lines are out of view.
 *
 * -1, with nothing drawn and ticked[] untouched: no active screen; a null
 * list, lines or ticked, a null line text, or a count below 1; a box that
 * does not lie on the screen (too wide, or not one line fits); no memory
 * for the box (two windows' worth of the allocation table, and one block
 * of (count + 7) / 8 bytes for the ticks while it runs). */
int16_t WinCheckList(const ListBox* list, uint8_t* ticked);

/* A radio list: the same box and keys, one line marked. *chosen is the
 * line marked at the start (none when it is out of range), and the
 * highlight starts there; Space marks the highlighted line. Enter accepts:
 * it writes the marked line's index into *chosen and returns it (with none
 * marked, the highlighted line is taken). Escape, ^Z, the session's end
 * and the -1 cases as in WinCheckList, with *chosen as it was; a null
 * chosen is unusable. Takes no block beyond its window. */
int16_t WinRadioList(const ListBox* list, int16_t* chosen);

/* Gauges */

/* A gauge the program opens, moves and closes; it never waits for a key.
 * The record is the caller's; its fields are the gauge's own, read them
 * but do not change them. */
typedef struct GaugeBox {
    Window* win;     /* the gauge's window; null while it is not open */
    int16_t percent; /* what the bar shows, 0 to 100 */
    int16_t bar;     /* cells of the bar */
} GaugeBox;

/* Opens a gauge at (x, y), width columns wide and 5 rows high (shadow
 * included): the title on the top border (null or "" for none), text on
 * the first inner row (cut to the box), and a bar at 0 % on the second,
 * width - 10 cells wide, with the percentage after it; draws and sends it.
 * 0 when it is open; -1, with nothing drawn and the record set closed,
 * when there is no active screen, gauge is null, width is below 11 or the
 * box does not lie on the screen, or memory runs out (two blocks of the
 * allocation table while it is open). An open record must not be opened
 * again before it is closed. */
int16_t WinGaugeOpen(GaugeBox* gauge, int16_t x, int16_t y, int16_t width, const char* title,
                     const char* text);
/* Shows percent (below 0 as 0, above 100 as 100) and sends only the cells
 * that changed: the end of the bar and the digits. Sends nothing when it
 * is what the gauge shows. What was sent goes to the terminal at once, in
 * either wire mode. 0; kResultHangup once the session has ended (the
 * gauge goes on following the program, for nobody); -1 for a gauge that
 * is not open. */
int16_t WinGaugeSet(GaugeBox* gauge, int16_t percent);
/* Replaces the text (null as "") and sends the cells of its row that
 * changed; results as WinGaugeSet's. */
int16_t WinGaugeText(GaugeBox* gauge, const char* text);
/* Closes the gauge: the screen is as it was before WinGaugeOpen, and the
 * record is set closed. Does nothing for a null or closed gauge. */
void WinGaugeClose(GaugeBox* gauge);

/* Text viewers */

/* A text viewer's box and its text. The box: top-left cell (x, y), width
 * and height with the shadow (at least 12 columns and 4 rows, on the
 * screen), a title for the top border (null or "" for none). The text is
 * either `text`, NUL-terminated, whose lines end in '\n' (a '\r' before
 * it is left out, and the last line may lack its '\n'), or, with `text`
 * null, the lines the program gives: `count(context)` says how many there
 * are (below 0 as 0) and `line(index, context)` gives line index (0 on) as
 * a NUL-terminated text without its newline (null as an empty line), read
 * before the next call. A tab moves to the next multiple of 8 columns;
 * other control characters show as '?'. Lines have no length limit: what
 * lies past column 32767 is not shown. With at_end nonzero the viewer
 * opens with the end of the text in view. */
typedef struct TextView {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    const char* title;
    const char* text;
    int32_t (*count)(void* context);
    const char* (*line)(int32_t index, void* context);
    void* context;
    int16_t at_end;
} TextView;

/* Shows view until Enter (returns 0), Escape or ^Z (kResultCancel) or the
 * session's end (kResultHangup). Up and Down scroll by a line, Page Up and
 * Page Down (the keys of WinCheckList) by the lines shown, Home and End to
 * the start and the end of the text, Left and Right by 8 columns for lines
 * wider than the box; the bottom border shows how far into the text the
 * last line shown is, as a percentage (100% for a text that fits). -1,
 * with nothing drawn: no active screen, a null view, neither text nor
 * both callbacks, a box too small or not on the screen, no memory (two
 * blocks of the allocation table while it is open). */
int16_t WinTextViewer(TextView* view);
/* For the idle hook (KorvelOnIdle) while a viewer waits: the innermost
 * viewer reads view->text again (it may have moved) or asks count again,
 * and redraws what changed. When the end of the text was in view it stays
 * in view, so that lines appended are seen as they come (a tail -f); when
 * the user had scrolled away from it, the view stays where it was. 0; -1
 * when no viewer is open. */
int16_t WinTextViewerUpdate(void);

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
