/* The settings file's INI reader for the browser build.
 *
 * The desktop build links Debian's inih (libinih-dev); its sources are not to be had from the
 * archive the browser build compiles its libraries from, so that build carries this reader of
 * the same interface (Debian's <ini.h>, with its run-time switches) and the same line rules:
 *   - a line of at most ini_max_line - 1 bytes is read at a time (a longer one goes on as the
 *     next "line", as the reader hands it over);
 *   - a UTF-8 byte-order mark is skipped at the start of the first line (ini_allow_bom);
 *   - surrounding white space is dropped; a line whose first character is one of
 *     ini_start_comment_prefixes is a comment;
 *   - with ini_allow_multiline, an indented line after "name = value" continues that value
 *     (the handler is called again with the same name);
 *   - "[section]" names the section (an error without its "]");
 *   - "name = value" or "name : value", cut at an inline comment (a prefix of
 *     ini_inline_comment_prefixes after white space) when ini_allow_inline_comments;
 *   - a bare name is passed with a NULL value when ini_allow_no_value, else it is an error;
 *   - a handler returning 0 is an error on that line. The first error's line number is
 *     returned; parsing goes on unless ini_stop_on_first_error.
 */
#include <ctype.h>
#include <ini.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

bool ini_allow_multiline = INI_ALLOW_MULTILINE;
bool ini_allow_bom = INI_ALLOW_BOM;
char* ini_start_comment_prefixes = INI_START_COMMENT_PREFIXES;
bool ini_allow_inline_comments = INI_ALLOW_INLINE_COMMENTS;
char* ini_inline_comment_prefixes = INI_INLINE_COMMENT_PREFIXES;
bool ini_use_stack = INI_USE_STACK;
int ini_max_line = INI_MAX_LINE;
bool ini_allow_realloc = INI_ALLOW_REALLOC;
int ini_initial_alloc = INI_INITIAL_ALLOC;
bool ini_stop_on_first_error = INI_STOP_ON_FIRST_ERROR;
bool ini_allow_no_value = INI_ALLOW_NO_VALUE;

/* The longest line buffer this reader keeps (ini_max_line is clamped to it). */
enum { kLineCapacity = 4096, kNameCapacity = 50, kSectionCapacity = 50 };

static char* trimRight(char* s) {
    char* p = s + strlen(s);
    while (p > s && isspace((unsigned char)p[-1])) {
        *--p = '\0';
    }
    return s;
}

static char* skipSpace(const char* s) {
    while (*s != '\0' && isspace((unsigned char)*s)) {
        ++s;
    }
    return (char*)s;
}

/* The first of `chars` in s, or an inline comment's start (a prefix after white space), or
 * the end of s. */
static char* findCharsOrComment(const char* s, const char* chars) {
    bool afterSpace = false;
    while (*s != '\0' && (chars == NULL || strchr(chars, *s) == NULL) &&
           !(ini_allow_inline_comments && afterSpace &&
             strchr(ini_inline_comment_prefixes, *s) != NULL)) {
        afterSpace = isspace((unsigned char)*s) != 0;
        ++s;
    }
    return (char*)s;
}

static void copyBounded(char* to, const char* from, size_t capacity) {
    strncpy(to, from, capacity - 1);
    to[capacity - 1] = '\0';
}

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[kLineCapacity];
    int maxLine = ini_max_line;
    if (maxLine > kLineCapacity) {
        maxLine = kLineCapacity;
    }
    if (maxLine < 2) {
        maxLine = 2;
    }
    char section[kSectionCapacity] = "";
    char previousName[kNameCapacity] = "";
    int lineNumber = 0;
    int error = 0;

    while (reader(line, maxLine, stream) != NULL) {
        ++lineNumber;
        char* start = line;
        if (ini_allow_bom && lineNumber == 1 && (unsigned char)start[0] == 0xEF &&
            (unsigned char)start[1] == 0xBB && (unsigned char)start[2] == 0xBF) {
            start += 3;
        }
        start = skipSpace(trimRight(start));

        if (*start != '\0' && strchr(ini_start_comment_prefixes, *start) != NULL) {
            /* A comment line. */
        } else if (ini_allow_multiline && previousName[0] != '\0' && *start != '\0' &&
                   start > line) {
            /* An indented line: the value goes on. */
            if (ini_allow_inline_comments) {
                char* end = findCharsOrComment(start, NULL);
                if (*end != '\0') {
                    *end = '\0';
                }
                trimRight(start);
            }
            if (!handler(user, section, previousName, start) && error == 0) {
                error = lineNumber;
            }
        } else if (*start == '[') {
            char* end = findCharsOrComment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                copyBounded(section, start + 1, sizeof section);
                previousName[0] = '\0';
            } else if (error == 0) {
                error = lineNumber;
            }
        } else if (*start != '\0') {
            char* end = findCharsOrComment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char* name = trimRight(start);
                char* value = skipSpace(end + 1);
                if (ini_allow_inline_comments) {
                    end = findCharsOrComment(value, NULL);
                    if (*end != '\0') {
                        *end = '\0';
                    }
                }
                trimRight(value);
                copyBounded(previousName, name, sizeof previousName);
                if (!handler(user, section, name, value) && error == 0) {
                    error = lineNumber;
                }
            } else if (ini_allow_no_value) {
                *end = '\0';
                char* name = trimRight(start);
                if (!handler(user, section, name, NULL) && error == 0) {
                    error = lineNumber;
                }
            } else if (error == 0) {
                error = lineNumber;
            }
        }
        if (ini_stop_on_first_error && error != 0) {
            break;
        }
    }
    return error;
}

static char* readFileLine(char* str, int num, void* stream) {
    return fgets(str, num, (FILE*)stream);
}

int ini_parse_file(FILE* file, ini_handler handler, void* user) {
    return ini_parse_stream(readFileLine, file, handler, user);
}

int ini_parse(const char* filename, ini_handler handler, void* user) {
    FILE* file = fopen(filename, "r");
    if (file == NULL) {
        return -1;
    }
    const int error = ini_parse_file(file, handler, user);
    fclose(file);
    return error;
}

/* Reads from a string as fgets reads from a file. */
typedef struct {
    const char* next;
} StringStream;

static char* readStringLine(char* str, int num, void* stream) {
    StringStream* s = (StringStream*)stream;
    if (*s->next == '\0' || num < 2) {
        return NULL;
    }
    int n = 0;
    while (n < num - 1 && s->next[n] != '\0') {
        str[n] = s->next[n];
        if (s->next[n++] == '\n') {
            break;
        }
    }
    str[n] = '\0';
    s->next += n;
    return str;
}

int ini_parse_string(const char* string, ini_handler handler, void* user) {
    StringStream stream = {string};
    return ini_parse_stream(readStringLine, &stream, handler, user);
}
