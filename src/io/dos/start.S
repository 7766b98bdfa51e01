# BRAXO.EXE starts here, in real mode. DOS has loaded the whole image at CS:0; the 32-bit
# program runs in protected mode with flat segments based where the image lies, so that its
# addresses are offsets into the image as linked. Each DOS call goes back to real mode for the
# call, with the registers in `dos_regs` (in the first 64 KiB, where real mode reaches them).
# Interrupts are off in protected mode (there is no IDT); DOS and the BIOS take theirs during
# each call.
# The 32-bit program's data selector in every data segment register.
	.macro flat_data_segments
	mov $0x10, %ax
	mov %ax, %ds
	mov %ax, %es
	mov %ax, %fs
	mov %ax, %gs
	mov %ax, %ss
	.endm

	.section .text16, "ax"
	.code16
	.globl _start16
_start16:
	cli
	mov %cs, %ax
	mov %ax, %ds
	mov %ax, %ss
	mov $stack16_top, %sp
	sti
	# A 386 at least: an 8086 sets FLAGS' bits 12 to 15 always, a 286 in real mode never.
	pushf
	pop %ax
	mov %ax, %cx
	and $0x0fff, %ax
	push %ax
	popf
	pushf
	pop %ax
	and $0xf000, %ax
	cmp $0xf000, %ax
	je no_386
	mov %cx, %ax
	or $0xf000, %ax
	push %ax
	popf
	pushf
	pop %ax
	test $0xf000, %ax
	jz no_386
	push %cx
	popf
	# Real mode, not V86 (EMM386, a DOS box): only then may the program switch modes itself.
	smsw %ax
	test $1, %al
	jnz in_v86
	cli
	mov %cs, %ax
	mov %ax, load_seg
	mov %ax, patch_seg
	mov %es, dos_psp_segment
	# linear base = cs * 16
	movzwl %ax, %eax
	shl $4, %eax
	mov %eax, dos_image_base
	# patch the base into the four descriptors
	mov $gdt + 8, %bx
	mov $4, %cx
1:	mov %ax, 2(%bx)
	mov %eax, %edx
	shr $16, %edx
	mov %dl, 4(%bx)
	mov %dh, 7(%bx)
	add $8, %bx
	loop 1b
	# gdtr base = load_base + gdt
	mov dos_image_base, %eax
	add $gdt, %eax
	mov %eax, gdtr + 2
	lgdtl gdtr
	mov %cr0, %eax
	or $1, %eax
	mov %eax, %cr0
	ljmpl $0x08, $pm32

no_386:
	mov $msg_386, %dx
	jmp refuse
in_v86:
	mov $msg_v86, %dx
refuse:
	mov $0x09, %ah
	int $0x21
	mov $0x4c04, %ax
	int $0x21

	.code32
pm32:
	flat_data_segments
	cld
	# DOS gives the memory past the image as it finds it: the program's zeroed data (and the
	# stack) are zeroed here.
	mov $image_end, %edi
	mov $bss_end, %ecx
	sub %edi, %ecx
	xor %eax, %eax
	rep stosb
	mov $stack32_top, %esp
	# The processor's exceptions: 32 gates, each to its entry below.
	mov $idt, %edi
	mov $fault_entries, %esi
	mov $32, %ecx
2:	mov %esi, %eax
	mov %ax, 0(%edi)
	movw $0x08, 2(%edi)
	movw $0x8e00, 4(%edi)      # a 32-bit interrupt gate
	shr $16, %eax
	mov %ax, 6(%edi)
	add $8, %edi
	add $fault_entry_size, %esi
	loop 2b
	mov dos_image_base, %eax
	add $idt, %eax
	mov %eax, pm_idtr + 2
	lidt pm_idtr
	call dos_start             # never returns: it ends the program through DOS
	hlt

# An exception in protected mode: its number, then the registers (pushal), to dos_fault, which
# may resume the program (an instruction this processor lacks, carried out in its stead).
	.set fault_entry_size, 8
	.balign 8
fault_entries:
	.irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
	.balign 8
	push $\n
	jmp fault_common
	.endr
fault_common:
	pushal
	push %esp
	call dos_fault
	add $4, %esp
	popal
	add $4, %esp               # the exception's number
	iretl

# void dos_int21(void): int 21h with the registers in `dos_regs`, which it leaves there after;
# int 2Fh instead when dos_call_kind is 1, a far call to dos_far_target when it is 2.
	.globl dos_int21
dos_int21:
	pushal
	mov %esp, saved_esp
	lidt rm_idtr               # real mode's interrupts are DOS's and the BIOS's
	ljmp $0x18, $pm16

	.code16
pm16:
	mov $0x20, %ax
	mov %ax, %ds
	mov %ax, %es
	mov %ax, %ss
	mov %ax, %fs
	mov %ax, %gs
	mov %cr0, %eax
	and $0xfffffffe, %eax
	mov %eax, %cr0
	# a far jump to load_seg:rm16
	.byte 0xea
	.word rm16
patch_seg:
	.word 0
rm16:
	mov %cs, %ax
	mov %ax, %ds
	mov %ax, %ss
	mov $stack16_top, %sp
	mov dos_regs + 8, %ax
	mov %ax, %es
	mov dos_regs + 0, %ax
	mov dos_regs + 2, %bx
	mov dos_regs + 4, %cx
	mov dos_regs + 6, %dx
	mov dos_regs + 12, %si
	mov dos_regs + 14, %di
	push dos_regs + 10           # the caller's ds, last
	pop %ds
	sti
	cmpb $1, %cs:dos_call_kind
	je 3f
	cmpb $2, %cs:dos_call_kind
	je 4f
	int $0x21
	jmp 5f
3:	int $0x2f
	jmp 5f
4:	lcallw *%cs:dos_far_target
5:	cli
	cld
	push %ds
	push %cs
	pop %ds
	pop dos_regs + 10
	mov %es, dos_regs + 8
	mov %ax, dos_regs + 0
	mov %bx, dos_regs + 2
	mov %cx, dos_regs + 4
	mov %dx, dos_regs + 6
	mov %si, dos_regs + 12
	mov %di, dos_regs + 14
	pushf
	pop dos_regs + 16
	lgdtl gdtr
	mov %cr0, %eax
	or $1, %eax
	mov %eax, %cr0
	ljmpl $0x08, $back32

	.code32
back32:
	flat_data_segments
	mov saved_esp, %esp
	lidt pm_idtr
	popal
	ret

	.section .data16, "aw"
msg_386: .ascii "BRAXO.EXE needs a 386 or a later processor.\r\n$"
msg_v86: .ascii "BRAXO.EXE cannot run beside EMM386 or in a DOS window: it needs the processor in real mode.\r\n$"
	.balign 8
gdt:
	.quad 0
	.quad 0x00cf9a000000ffff   # code32, 4 GiB
	.quad 0x00cf92000000ffff   # data32, 4 GiB
	.quad 0x00009a000000ffff   # code16, 64 KiB
	.quad 0x000092000000ffff   # data16, 64 KiB
gdtr:
	.word 5 * 8 - 1
	.long 0
pm_idtr:
	.word 32 * 8 - 1
	.long 0
rm_idtr:
	.word 0x3ff
	.long 0
	.globl dos_image_base, dos_psp_segment, dos_regs, dos_call_kind, dos_far_target
dos_image_base: .long 0       # the linear address of the image, and of the 32-bit segments
load_seg: .word 0
dos_psp_segment: .word 0
saved_esp: .long 0
	.balign 4
dos_regs: .fill 20, 1, 0      # ax bx cx dx es ds si di flags
dos_far_target: .long 0       # offset, then segment
dos_call_kind: .byte 0
	.balign 8
idt: .fill 32 * 8, 1, 0
	.balign 16
stack16: .fill 1024, 1, 0
	.globl stack16_top
stack16_top:

	.section .note.GNU-stack, "", @progbits
