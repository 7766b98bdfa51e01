;;; braxo-eglot.el --- braxo as the language server of SALT scripts, with eglot  -*- lexical-binding: t -*-

;; Emacs 28 or later with eglot 1.9 or later: a buffer visiting a .slt file of any case
;; (LOGON.SLT too) is in salt-mode, and eglot manages it with `braxo --lsp': a script braxo
;; refuses shows braxo's message on its line (flymake) as you type, and M-x eglot-format-buffer
;; formats it. To format on save, one line in your init file:
;;   (setq braxo-eglot-format-on-save t)
;; The package and `cmake --install' put this file in site-lisp, where braxo-autoloads.el makes
;; it known; otherwise (load "/path/to/braxo-eglot.el"). `braxo-eglot-command' names the program.
;; Without eglot a SALT buffer is in salt-mode alone.

;;; Code:

(require 'eglot nil t)

(defvar braxo-eglot-command '("braxo" "--lsp")
  "The command that starts braxo's language server.")

(defvar braxo-eglot-format-on-save nil
  "Non-nil: a SALT buffer is formatted by braxo's server each time it is saved.")

(defvar braxo-eglot--warned nil
  "Non-nil once the user was told that braxo cannot be run.")

(unless (and (fboundp 'salt-mode) (not (autoloadp (symbol-function 'salt-mode))))
  (define-derived-mode salt-mode prog-mode "SALT"
    "Major mode for SALT scripts."
    (setq-local comment-start "// ")
    (setq-local comment-end "")))

(add-to-list 'auto-mode-alist '("\\.[sS][lL][tT]\\'" . salt-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs `(salt-mode . ,(lambda (&rest _) braxo-eglot-command))))

(defun braxo-eglot-format-before-save ()
  "Format the buffer with braxo's server before it is saved, when that is asked for."
  (when (and braxo-eglot-format-on-save (fboundp 'eglot-managed-p) (eglot-managed-p))
    (eglot-format-buffer)))

(defun braxo-eglot-setup ()
  "Start or join braxo's server for this buffer, when eglot and braxo are there."
  (cond ((not (require 'eglot nil t)) nil)
        ((not (executable-find (car braxo-eglot-command)))
         (unless braxo-eglot--warned
           (setq braxo-eglot--warned t)
           (message "braxo: %s cannot be run (not on PATH?): SALT buffers get no diagnostics or formatting from it; braxo-eglot-command names the program"
                    (car braxo-eglot-command))))
        (t (eglot-ensure)
           (add-hook 'before-save-hook #'braxo-eglot-format-before-save nil t))))

(add-hook 'salt-mode-hook #'braxo-eglot-setup)

(provide 'braxo-eglot)
;;; braxo-eglot.el ends here
