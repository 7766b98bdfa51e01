;;; braxo-eglot.el --- braxo as the language server of SALT scripts, with eglot  -*- lexical-binding: t -*-

;; Emacs 28 or later with eglot 1.9 or later: a buffer visiting a *.slt file is in salt-mode,
;; eglot manages it with `braxo --lsp', it is formatted on save, and a script braxo refuses shows
;; braxo's message on its line (flymake) as you type.
;; (load "/path/to/braxo-eglot.el") in your init file; `braxo-eglot-command' names the program.

;;; Code:

(require 'eglot)

(defvar braxo-eglot-command '("braxo" "--lsp")
  "The command that starts braxo's language server.")

(unless (fboundp 'salt-mode)
  (define-derived-mode salt-mode prog-mode "SALT"
    "Major mode for SALT scripts."
    (setq-local comment-start "// ")
    (setq-local comment-end "")))

(add-to-list 'auto-mode-alist '("\\.[sS][lL][tT]\\'" . salt-mode))
(add-to-list 'eglot-server-programs `(salt-mode . ,(lambda (&rest _) braxo-eglot-command)))

(defun braxo-eglot-format-before-save ()
  "Format the buffer with braxo's server before it is saved."
  (when (eglot-managed-p)
    (eglot-format-buffer)))

(defun braxo-eglot-setup ()
  "Start or join braxo's server for this buffer, and format it on save."
  (eglot-ensure)
  (add-hook 'before-save-hook #'braxo-eglot-format-before-save nil t))

(add-hook 'salt-mode-hook #'braxo-eglot-setup)

(provide 'braxo-eglot)
;;; braxo-eglot.el ends here
