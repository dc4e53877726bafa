; A small program for the assembler program's tests.
.global score 0
.entry pfl_Script_Add args=2
    push.v $score$
    push.e 1
    add.i.v
    pop.v.v $score$
    call.i show_message argc=0
    popz.v
