/* DejaVu Sans, embedded so that the legend text needs no font on the user's machine. */
        .section .rodata.stylvane_legend_font, "a", @progbits
        .globl stylvane_legend_font
        .hidden stylvane_legend_font
        .type stylvane_legend_font, @object
        .balign 16
stylvane_legend_font:
        .incbin STYLVANE_LEGEND_FONT_PATH
stylvane_legend_font_end:
        .size stylvane_legend_font, stylvane_legend_font_end - stylvane_legend_font

        .globl stylvane_legend_font_size
        .hidden stylvane_legend_font_size
        .type stylvane_legend_font_size, @object
        .balign 8
stylvane_legend_font_size:
        .quad stylvane_legend_font_end - stylvane_legend_font
        .size stylvane_legend_font_size, 8

        .section .note.GNU-stack, "", @progbits
